// What a user has seen of a desk must survive a restart, stay bounded, and never get in the way: a
// file that is damaged or oversized reads as nothing seen (marks to clear, no error).
#include "desk/state/seen_versions.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace norvale;

namespace {

// Opening for writing truncates, so `content` replaces whatever save() left at that path. QFile
// creates no directories, which is one reason a test saves before it calls this. The file closes
// when it goes out of scope, so the bytes are on disk before the caller loads them.
void writeFile(const QString &path, const QByteArray &content) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(content), content.size());
}

} // namespace

// The tests share one temporary directory and mostly one path in it, so a file left by one test is
// still there for the next. A test that calls load() therefore writes its own file first.
class SeenVersionsTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  QString file() const {
    return SeenVersions::fileFor(dir_.path(), QStringLiteral("Dana"), QStringLiteral("desk:9700"));
  }

private Q_SLOTS:
  void eachUserAndDeskHasAFileOfItsOwn() {
    const QString dana = file();
    QVERIFY(dana.startsWith(dir_.path() + QStringLiteral("/seen/")));
    // "Dan" is a prefix of "Dana", and in the next check only the last digit of the port differs:
    // near neighbours must not share a file.
    QVERIFY(dana != SeenVersions::fileFor(dir_.path(), QStringLiteral("Dan"), QStringLiteral("desk:9700")));
    QVERIFY(dana != SeenVersions::fileFor(dir_.path(), QStringLiteral("Dana"), QStringLiteral("desk:9701")));
    // A user name that is no file name still makes a plain one.
    QVERIFY(!SeenVersions::fileFor(dir_.path(), QStringLiteral("../x/y"), QString())
                 .contains(QStringLiteral("..")));
  }

  void whatWasSeenSurvivesARestart() {
    SeenVersions before(file());
    QVERIFY(before.see("T1", 3));
    QVERIFY(before.see("T2", 7));
    QVERIFY(!before.see("T2", 5)); // an older version lowers nothing
    QCOMPARE(before.seen("T2"), std::optional<qint64>(7));
    QVERIFY(before.save());

    SeenVersions after(file());
    after.load();
    QCOMPARE(after.size(), 2);
    QCOMPARE(after.seen("T1"), std::optional<qint64>(3));
    QCOMPARE(after.seen("T2"), std::optional<qint64>(7));
    QCOMPARE(after.seen("T3"), std::nullopt);
  }

  void onlyTheMostRecentlySeenAreKept() {
    SeenVersions seen(file());
    // Fills the store exactly to its limit, T0 being the oldest. With a limit of 3 the order would
    // go T0 T1 T2, then T1 T2 T0 once T0 is seen again, then T2 T0 T-new: T1 is the one dropped.
    for (int i = 0; i < SeenVersions::kMaxTickets; ++i) {
      seen.see("T" + std::to_string(i), 1);
    }
    QVERIFY(seen.see("T0", 1)); // seen again, the same version: now the most recently seen
    QVERIFY(seen.see("T-new", 1));
    QCOMPARE(seen.size(), SeenVersions::kMaxTickets);
    QCOMPARE(seen.seen("T0"), std::optional<qint64>(1));
    QCOMPARE(seen.seen("T1"), std::nullopt); // the least recently seen went
    QVERIFY(seen.save());

    SeenVersions after(file());
    after.load();
    QCOMPARE(after.size(), SeenVersions::kMaxTickets);
    QCOMPARE(after.seen("T-new"), std::optional<qint64>(1));
    QCOMPARE(after.seen("T1"), std::nullopt);
  }

  void aDamagedFileReadsAsNothingSeen_data() {
    QTest::addColumn<QByteArray>("content");
    const QByteArray header = "norvale-seen-versions 1\n";
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("another format") << QByteArray("norvale-seen-versions 2\n3 T1\n");
    QTest::newRow("no header") << QByteArray("3 T1\n");
    // The last line has no newline, so its id may be incomplete. The good T1 line before it is
    // discarded too: one bad line spoils the whole file.
    QTest::newRow("cut short") << QByteArray(header + "3 T1\n4 T");
    QTest::newRow("not a version") << QByteArray(header + "3 T1\nx T2\n");
    QTest::newRow("negative version") << QByteArray(header + "-3 T1\n");
    QTest::newRow("no id") << QByteArray(header + "3 \n");
    QTest::newRow("id twice") << QByteArray(header + "3 T1\n4 T1\n");
    // The literal is split because a hex escape takes every hex digit that follows: written in one
    // piece, \x01 and the 1 would become a single character.
    QTest::newRow("control character") << QByteArray(header + "3 T\x01"
                                                              "1\n");
    QTest::newRow("id too long") << QByteArray(header + "3 " +
                                               QByteArray(SeenVersions::kMaxIdBytes + 1, 'T') + "\n");
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n", 8);
  }
  void aDamagedFileReadsAsNothingSeen() {
    QFETCH(QByteArray, content);
    SeenVersions seen(file());
    // T9 is in memory as well as on disk, so its absence afterwards shows that load() replaces
    // what was held instead of adding to it.
    seen.see("T9", 1);
    QVERIFY(seen.save());
    writeFile(file(), content);
    seen.load();
    QCOMPARE(seen.size(), 0);
    QCOMPARE(seen.seen("T1"), std::nullopt);
    QCOMPARE(seen.seen("T9"), std::nullopt);
  }

  void anOversizedFileIsNotRead() {
    SeenVersions seen(file());
    QVERIFY(seen.see("T1", 1));
    QVERIFY(seen.save());
    QFile file(this->file());
    QVERIFY(file.open(QIODevice::Append));
    // Well-formed lines, but more bytes than this class ever writes.
    const QByteArray line = "1 " + QByteArray(200, 'x') + '\n';
    // Each line is 203 bytes, so the file ends just over the limit.
    while (file.size() <= SeenVersions::kMaxFileBytes) {
      file.write(line);
    }
    file.close();
    seen.load();
    QCOMPARE(seen.size(), 0);
  }

  void anIdThatCannotBeWrittenDownIsNotKept() {
    SeenVersions seen(file());
    // Records are lines, so an id with a newline would split in two, and an empty id gives the "no
    // id" line above. Either would make the next load() drop everything.
    QVERIFY(!seen.see("T\n2", 1));
    QVERIFY(!seen.see("", 1));
    QCOMPARE(seen.size(), 0);
  }
};

QTEST_GUILESS_MAIN(SeenVersionsTest)
#include "seen_versions_test.moc"
