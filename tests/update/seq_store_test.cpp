// The sequence store is what makes a replayed old manifest useless; these tests pin down when it
// writes, what it reads as nothing, and that its failures reach the caller.

#include "update/seq_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace norvale;

namespace {

// Truncation drops whatever the path held before, and the file closes on return, so the store
// under test reads the complete content. A failed check here leaves only this helper: the test is
// marked as failed, yet its caller runs on.
void writeFile(const QString &path, const QByteArray &content) {
  QFile file(path);
  QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
  file.write(content);
}

// A file that cannot be opened yields a marker text, so a comparison tells a missing file from an
// empty one.
QByteArray readFile(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
}

} // namespace

class SeqStoreTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void init();
  void firstAcceptCreatesDirectoryAndFile();
  void readsStoredNumber_data();
  void readsStoredNumber();
  void writesOnlyWhenTheNumberGrows();
  void damagedFileIsOverwritten();
  void staleTemporaryFileIsOverwritten();
  void failuresEscapeAccept_data();
  void failuresEscapeAccept();
  void readsOnlyRegularFiles_data();
  void readsOnlyRegularFiles();
  void neverWritesThroughAPlantedLink_data();
  void neverWritesThroughAPlantedLink();

private:
  // Owns the directory tree of the current test or data row; replacing it in init() deletes the
  // previous tree.
  std::unique_ptr<QTemporaryDir> temp_;
  // Only a path after init(): the directory does not exist until a test or the store creates it.
  QString dir_;
  QString file_;
};

// Runs before every test function and again before each data row, so no row sees files that
// another left.
void SeqStoreTest::init() {
  temp_ = std::make_unique<QTemporaryDir>();
  QVERIFY(temp_->isValid());
  // Several levels are missing below the temporary directory, so the first accept has to create
  // the whole chain, with a space in one name.
  dir_ = temp_->filePath(QStringLiteral("Application Support/com.morvel.norvale/update"));
  file_ = dir_ + QStringLiteral("/seq.json");
}

void SeqStoreTest::firstAcceptCreatesDirectoryAndFile() {
  SeqStore store(dir_);
  // Asking for the number reads as 0 when nothing is stored, and must not create the directory as
  // a side effect.
  QCOMPARE(store.highest(), 0);
  QVERIFY(!QDir(dir_).exists());
  store.accept(5);
  QCOMPARE(readFile(file_), QByteArray(R"({"seq":5})"));
  QCOMPARE(store.highest(), 5);
  QVERIFY(!QFile::exists(file_ + QStringLiteral(".tmp")));
  // Nothing is cached: a second store over the same directory sees the same number.
  QCOMPARE(SeqStore(dir_).highest(), 5);
}

void SeqStoreTest::readsStoredNumber_data() {
  QTest::addColumn<QByteArray>("content");
  QTest::addColumn<qint64>("highest");
  QTest::newRow("number") << QByteArray(R"({"seq":42})") << qint64(42);
  QTest::newRow("other keys beside it") << QByteArray(R"({ "seq" : 42, "at": "now" })") << qint64(42);
  // This is 2^63 - 1. A reader going through a double would round it to 2^63, so the exact value
  // shows that integers are parsed as integers. The next row is one higher and must read as 0,
  // neither wrapped nor clamped.
  QTest::newRow("largest 64-bit") << QByteArray(R"({"seq":9223372036854775807})")
                                  << std::numeric_limits<qint64>::max();
  QTest::newRow("beyond 64 bits") << QByteArray(R"({"seq":9223372036854775808})") << qint64(0);
  QTest::newRow("number as text") << QByteArray(R"({"seq":"9"})") << qint64(0);
  QTest::newRow("fraction") << QByteArray(R"({"seq":7.5})") << qint64(0);
  QTest::newRow("no seq") << QByteArray(R"({"sequence":7})") << qint64(0);
  QTest::newRow("not an object") << QByteArray("[7]") << qint64(0);
  QTest::newRow("garbage") << QByteArray("garbage") << qint64(0);
  QTest::newRow("cut short") << QByteArray(R"({"seq":4)") << qint64(0);
  QTest::newRow("empty file") << QByteArray() << qint64(0);
  // The whole file is the document: the reader must not stop at a NUL.
  QTest::newRow("NUL then junk") << QByteArray(R"({"seq":43})") + '\0' + R"(,"seq":1})" << qint64(0);
  QTest::newRow("NUL at the end") << QByteArray(R"({"seq":43})") + '\0' << qint64(0);
  QTest::newRow("junk after the object") << QByteArray(R"({"seq":43} 7)") << qint64(0);
  // Trailing spaces are valid JSON, so syntax cannot reject this one: 10 bytes of object and 5000
  // of padding make 5010, and the size alone must make it read as 0.
  QTest::newRow("padded past any file of ours")
      << QByteArray(R"({"seq":43})") + QByteArray(5000, ' ') << qint64(0);
}

void SeqStoreTest::readsStoredNumber() {
  QFETCH(QByteArray, content);
  QFETCH(qint64, highest);
  QVERIFY(QDir().mkpath(dir_));
  writeFile(file_, content);
  QCOMPARE(SeqStore(dir_).highest(), highest);
  QCOMPARE(readFile(file_), content); // a faulty file is left as it is
}

void SeqStoreTest::writesOnlyWhenTheNumberGrows() {
  QVERIFY(QDir().mkpath(dir_));
  // Written by hand, so any rewrite would show in the bytes.
  const QByteArray stored = R"({ "seq": 5, "note": "kept" })";
  writeFile(file_, stored);
  SeqStore store(dir_);
  // Equal, lower and negative numbers all leave the file untouched; only 6, above the stored 5,
  // replaces it. The replacement is a whole new document, so the extra "note" key goes too.
  store.accept(5);
  store.accept(3);
  store.accept(-1);
  QCOMPARE(readFile(file_), stored);
  store.accept(6);
  QCOMPARE(readFile(file_), QByteArray(R"({"seq":6})"));
}

void SeqStoreTest::damagedFileIsOverwritten() {
  QVERIFY(QDir().mkpath(dir_));
  writeFile(file_, R"({"seq":"9"})");
  // The text "9" counts as 0, so 1 is already a higher number and gets stored.
  SeqStore(dir_).accept(1);
  QCOMPARE(readFile(file_), QByteArray(R"({"seq":1})"));
}

void SeqStoreTest::staleTemporaryFileIsOverwritten() {
  QVERIFY(QDir().mkpath(dir_));
  writeFile(file_, R"({"seq":2})");
  // Longer than what comes next, so leftovers of it would show.
  writeFile(file_ + QStringLiteral(".tmp"), R"({"seq":999999999, "half written)");
  SeqStore(dir_).accept(8);
  QCOMPARE(readFile(file_), QByteArray(R"({"seq":8})"));
  QVERIFY(!QFile::exists(file_ + QStringLiteral(".tmp")));
}

// Each row blocks a later step than the one before: a plain file stands where the first folder
// belongs, a folder has the temporary file's name, or seq.json is a folder that is not empty,
// which a rename cannot replace.
void SeqStoreTest::failuresEscapeAccept_data() {
  QTest::addColumn<QString>("blocker");
  QTest::addColumn<bool>("blockerIsDirectory");
  // Permissions would not stop a test run as root; things in the way stop everyone.
  QTest::newRow("directory cannot be created") << QStringLiteral("Application Support") << false;
  QTest::newRow("temporary file cannot be written")
      << QStringLiteral("Application Support/com.morvel.norvale/update/seq.json.tmp") << true;
  QTest::newRow("cannot be renamed over seq.json")
      << QStringLiteral("Application Support/com.morvel.norvale/update/seq.json/inside") << true;
}

void SeqStoreTest::failuresEscapeAccept() {
  QFETCH(QString, blocker);
  QFETCH(bool, blockerIsDirectory);
  const QString path = temp_->filePath(blocker);
  if (blockerIsDirectory) {
    // Creates the parents of the blocker as well, so in these rows the update directory exists and
    // the failure comes from the later step.
    QVERIFY(QDir().mkpath(path));
  } else {
    writeFile(path, "a file where a directory belongs");
  }
  SeqStore store(dir_);
  // Reading treats the same obstacles as no number, without throwing; only accept() reports them.
  QCOMPARE(store.highest(), 0);
  QVERIFY_THROWS_EXCEPTION(std::system_error, store.accept(4));
  // Checks for a regular file, not mere existence, since in one row the blocker itself is a folder
  // of this name. In the rename row it demands that the temporary file does not stay behind.
  QVERIFY(!QFileInfo(file_ + QStringLiteral(".tmp")).isFile());
}

void SeqStoreTest::readsOnlyRegularFiles_data() {
  QTest::addColumn<QString>("kind");
  // Each would block or read without end if opened and read like a file.
  QTest::newRow("FIFO") << QStringLiteral("fifo");
  QTest::newRow("link to a FIFO") << QStringLiteral("link to fifo");
  QTest::newRow("link to an endless device") << QStringLiteral("link to /dev/zero");
  QTest::newRow("folder") << QStringLiteral("folder");
}

void SeqStoreTest::readsOnlyRegularFiles() {
  QFETCH(QString, kind);
  QVERIFY(QDir().mkpath(dir_));
  const QString fifo = temp_->filePath(QStringLiteral("fifo"));
  QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  if (kind == QLatin1String("fifo")) {
    QCOMPARE(::mkfifo(QFile::encodeName(file_).constData(), 0600), 0);
  } else if (kind == QLatin1String("link to fifo")) {
    QVERIFY(QFile::link(fifo, file_));
  } else if (kind == QLatin1String("link to /dev/zero")) {
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), file_));
  } else {
    QVERIFY(QDir().mkpath(file_));
  }
  // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so merely
  // getting an answer is half of what is tested.
  QCOMPARE(SeqStore(dir_).highest(), 0);
}

void SeqStoreTest::neverWritesThroughAPlantedLink_data() {
  QTest::addColumn<QString>("linkName");
  QTest::addColumn<bool>("targetExists");
  QTest::newRow("temporary name, to a file") << QStringLiteral("seq.json.tmp") << true;
  // Opening a dangling link with permission to create would make the file it points to, which is
  // why the target must still be absent afterwards.
  QTest::newRow("temporary name, dangling") << QStringLiteral("seq.json.tmp") << false;
  QTest::newRow("seq.json, to a file") << QStringLiteral("seq.json") << true;
}

void SeqStoreTest::neverWritesThroughAPlantedLink() {
  QFETCH(QString, linkName);
  QFETCH(bool, targetExists);
  QVERIFY(QDir().mkpath(dir_));
  const QString target = temp_->filePath(QStringLiteral("someone-elses-file"));
  // Holds a lower number than the 9 accepted below, so a store that did read it through the link
  // would still have to write.
  const QByteArray targetContent = R"({"seq":2, "owner": "someone else"})";
  if (targetExists) {
    writeFile(target, targetContent);
  }
  QVERIFY(QFile::link(target, dir_ + QLatin1Char('/') + linkName));

  SeqStore(dir_).accept(9);

  if (targetExists) {
    QCOMPARE(readFile(target), targetContent);
  } else {
    QVERIFY(!QFileInfo::exists(target));
  }
  const QFileInfo stored(file_);
  // isFile() follows links and would also be true for a link to a file, so the link has to be
  // ruled out separately: seq.json itself must have been replaced.
  QVERIFY(!stored.isSymLink());
  QVERIFY(stored.isFile());
  QCOMPARE(readFile(file_), QByteArray(R"({"seq":9})"));
  QVERIFY(!QFileInfo(file_ + QStringLiteral(".tmp")).exists());
}

QTEST_GUILESS_MAIN(SeqStoreTest)
#include "seq_store_test.moc"
