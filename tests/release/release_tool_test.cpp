// norvale-release as a publisher uses it: make a key, write a payload, sign it, and check the
// manifest with the app's own verifier, all through the real program.

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Drives the release program as a child process and checks its exit code, its two output streams
// and the files it leaves. A test usually calls publish(), which makes or reuses a key and passes
// payload output to sign through files in a temporary directory, then hands the signed manifest
// and a public key to the verify command. Those files are shared by the steps of one test only,
// because init() starts each test, and each data row, with a new directory and a new archive.
// Helpers report failure through return values, which the tests must check.
struct Run {
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
};

// A program that does not start, crashes or runs past 30 seconds leaves exitCode at -1, which no
// test expects. QProcess buffers both streams while waiting, so a long output cannot block the
// child on a full pipe.
Run runTool(const QStringList &args) {
  QProcess process;
  process.start(QStringLiteral(NORVALE_RELEASE_TOOL), args);
  Run run;
  // Returning while the child still runs is fine: the QProcess destructor kills it.
  if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit) {
    run.err = "did not finish";
    return run;
  }
  run.exitCode = process.exitCode();
  run.out = process.readAllStandardOutput();
  run.err = process.readAllStandardError();
  return run;
}

// A missing or unreadable file reads the same as an empty one, so a caller that compares two reads
// must also check that the content is really there.
QByteArray readFile(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// WriteOnly truncates what was there. The file is closed on return, so the next tool run sees the
// content.
bool writeFile(const QString &path, const QByteArray &content) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

class ReleaseToolTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void init();
  void roundTripIsAcceptedByTheApp();
  void refusesManifestOfAnotherKey();
  void keygenNeverReplacesAKey();
  void signRefusesAManifestTooLargeForTheApp();
  void summaryShowsEntryTextAsItStands();
  void verifyRefusesWhatItCannotJudge_data();
  void verifyRefusesWhatItCannotJudge();

private:
  // keygen, payload, sign in dir_; returns the public key and leaves manifest.json there.
  QByteArray publish(const QString &keyDir, int seq, const QString &version = QStringLiteral("1.1.0"),
                     const QString &notes = QStringLiteral("Faster inbox."));
  QString path(const QString &name) const { return temp_->filePath(name); }

  // Assigning a new directory in init() deletes the previous one with its files. path() needs this
  // pointer set, so it works only after init() has run.
  std::unique_ptr<QTemporaryDir> temp_;
  // Kept in memory so that the size and digest in the payload can be compared with values computed
  // here, not by the tool.
  QByteArray archive_;
};

void ReleaseToolTest::init() {
  temp_ = std::make_unique<QTemporaryDir>();
  QVERIFY(temp_->isValid());
  // 44 bytes of text and 70 000 of filler make 70 044, more than 64 KiB, so measuring only a first
  // block of that size would give a wrong size and digest.
  archive_ = QByteArray("PK\x03\x04 not really a zip, but bytes to measure ") + QByteArray(70000, 'z');
  QVERIFY(writeFile(path(QStringLiteral("Norvale-1.1.0.zip")), archive_));
}

// Returns an empty array as soon as a step fails. Each call overwrites payload.json and
// manifest.json, and the archive name, build 12 and minimum 11 stay the same whatever version is
// passed.
QByteArray ReleaseToolTest::publish(const QString &keyDir, int seq, const QString &version,
                                    const QString &notes) {
  const QString privateKey = keyDir + QStringLiteral("/manifest-signing-key.pem");
  QByteArray publicKey;
  // keygen refuses to overwrite a key, so a second call with the same folder has to reuse it. The
  // replay check depends on this: both manifests must carry signatures of one key.
  if (!QFile::exists(privateKey)) {
    const Run keygen = runTool({QStringLiteral("keygen"), QStringLiteral("--out"), keyDir});
    if (keygen.exitCode != 0) {
      qWarning() << keygen.err;
      return {};
    }
    publicKey = keygen.out.trimmed();
  } else {
    publicKey = readFile(keyDir + QStringLiteral("/manifest-signing-key.pub")).trimmed();
  }

  const Run payload =
      runTool({QStringLiteral("payload"), QStringLiteral("--version"), version, QStringLiteral("--build"),
               QStringLiteral("12"), QStringLiteral("--zip"), path(QStringLiteral("Norvale-1.1.0.zip")),
               QStringLiteral("--url"), QStringLiteral("https://updates.norvale.test:9443/Norvale-1.1.0.zip"),
               QStringLiteral("--notes"), notes, QStringLiteral("--minimum"), QStringLiteral("11"),
               QStringLiteral("--reason"), QStringLiteral("Security fix."), QStringLiteral("--withdraw"),
               QStringLiteral("10"), QStringLiteral("--seq"), QString::number(seq)});
  // The tool's standard output goes to the file byte for byte, and that file is what sign reads.
  if (payload.exitCode != 0 || !writeFile(path(QStringLiteral("payload.json")), payload.out)) {
    qWarning() << payload.err;
    return {};
  }
  const Run sign =
      runTool({QStringLiteral("sign"), QStringLiteral("--key"), privateKey, QStringLiteral("--key-id"),
               QStringLiteral("apps-1"), path(QStringLiteral("payload.json"))});
  if (sign.exitCode != 0 || !writeFile(path(QStringLiteral("manifest.json")), sign.out)) {
    qWarning() << sign.err;
    return {};
  }
  return publicKey;
}

void ReleaseToolTest::roundTripIsAcceptedByTheApp() {
  // Neither folder of this path exists yet; keygen has to create both.
  const QString keyDir = path(QStringLiteral("keys/apps-1"));
  const QByteArray publicKey = publish(keyDir, 7);
  // 32 bytes fill 11 groups of three, the last one padded, and each group becomes four characters:
  // 44.
  QCOMPARE(publicKey.size(), 44);
  QCOMPARE(QByteArray::fromBase64(publicKey).size(), 32);
  // This is mode 0600. Qt reports the owner's rights a second time as the User flags when the
  // current user owns the file.
  QCOMPARE(QFile::permissions(keyDir + QStringLiteral("/manifest-signing-key.pem")),
           QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

  // The archive was measured, and the envelope carries the payload file's bytes untouched.
  const QByteArray payload = readFile(path(QStringLiteral("payload.json")));
  // A missing key yields an empty object here, not an error; the size comparison below then fails
  // with 0.
  const QJsonObject latest = QJsonDocument::fromJson(payload)["apps"]["norvale"]["latest"].toObject();
  QCOMPARE(latest["zip_size"].toInteger(), archive_.size());
  const QString digest =
      QString::fromLatin1(QCryptographicHash::hash(archive_, QCryptographicHash::Sha256).toHex());
  QCOMPARE(latest["zip_sha256"].toString(), digest);
  const QJsonObject envelope =
      QJsonDocument::fromJson(readFile(path(QStringLiteral("manifest.json")))).object();
  QCOMPARE(QByteArray::fromBase64(envelope["payload"].toString().toLatin1()), payload);

  // The test never creates this folder, so verify must do so before it can store seq.json.
  const QString seqDir = path(QStringLiteral("support/update"));
  const QStringList verify{QStringLiteral("verify"),
                           QStringLiteral("--public-key"),
                           QString::fromLatin1(publicKey),
                           QStringLiteral("--seq-dir"),
                           seqDir,
                           path(QStringLiteral("manifest.json"))};
  const Run accepted = runTool(verify);
  QCOMPARE(accepted.exitCode, 0);
  QVERIFY2(accepted.out.contains("1.1.0 (build 12)"), accepted.out);
  QVERIFY2(accepted.out.contains(digest.toLatin1()), accepted.out);
  QVERIFY2(accepted.out.contains("11 (Security fix.)"), accepted.out);
  QCOMPARE(readFile(seqDir + QStringLiteral("/seq.json")), QByteArray(R"({"seq":7})"));
  QCOMPARE(runTool(verify).exitCode, 0); // the same seq again is fine

  // An older manifest, although correctly signed, is refused as a replay.
  QVERIFY(!publish(keyDir, 6).isEmpty());
  // The same arguments now meet a different manifest, since publish() has just replaced
  // manifest.json with the one numbered 6.
  const Run replay = runTool(verify);
  QCOMPARE(replay.exitCode, 1);
  QCOMPARE(replay.out,
           QByteArray("The update manifest is older than one already seen (6 < 7); it was refused.\n"));
  // A refusal must not lower the stored number: with 6 in the file, the old manifest would pass on
  // the next try.
  QCOMPARE(readFile(seqDir + QStringLiteral("/seq.json")), QByteArray(R"({"seq":7})"));
}

// Both manifest and key are well formed here; only the signature fails to match. Without --seq-dir
// no stored number plays a part.
void ReleaseToolTest::refusesManifestOfAnotherKey() {
  QVERIFY(!publish(path(QStringLiteral("keys/real")), 3).isEmpty());
  const Run other =
      runTool({QStringLiteral("keygen"), QStringLiteral("--out"), path(QStringLiteral("keys/other"))});
  QCOMPARE(other.exitCode, 0);

  const Run refused =
      runTool({QStringLiteral("verify"), QStringLiteral("--public-key"),
               QString::fromLatin1(other.out.trimmed()), path(QStringLiteral("manifest.json"))});
  QCOMPARE(refused.exitCode, 1);
  QCOMPARE(refused.out, QByteArray("The update manifest signature is wrong; it was not trusted.\n"));
}

void ReleaseToolTest::keygenNeverReplacesAKey() {
  const QString keyDir = path(QStringLiteral("keys"));
  QCOMPARE(runTool({QStringLiteral("keygen"), QStringLiteral("--out"), keyDir}).exitCode, 0);
  const QByteArray key = readFile(keyDir + QStringLiteral("/manifest-signing-key.pem"));
  // The expected header is that of an unencrypted PKCS#8 key. Checking it also proves that the
  // first read was not empty, without which the last comparison could pass on two failed reads.
  const QByteArray pemLabel = QByteArrayLiteral("PRIVATE") + " KEY";
  QVERIFY(key.startsWith("-----BEGIN " + pemLabel + "-----"));

  const Run again = runTool({QStringLiteral("keygen"), QStringLiteral("--out"), keyDir});
  QCOMPARE(again.exitCode, 1);
  QVERIFY2(again.err.contains("File exists"), again.err);
  QCOMPARE(readFile(keyDir + QStringLiteral("/manifest-signing-key.pem")), key);
}

// The padding and 10 bytes of JSON around it make 790 010 bytes, which is below the limit. Base64
// turns them into 263 337 groups of four characters, 4 772 over 1 048 576, so the encoded size has
// to be what counts.
void ReleaseToolTest::signRefusesAManifestTooLargeForTheApp() {
  const QString keyDir = path(QStringLiteral("keys"));
  QCOMPARE(runTool({QStringLiteral("keygen"), QStringLiteral("--out"), keyDir}).exitCode, 0);
  // In base64 the payload alone is 1 053 348 bytes.
  QVERIFY(writeFile(path(QStringLiteral("payload.json")), R"({"pad":")" + QByteArray(790000, 'x') + R"("})"));
  const Run sign = runTool({QStringLiteral("sign"), QStringLiteral("--key"),
                            keyDir + QStringLiteral("/manifest-signing-key.pem"), QStringLiteral("--key-id"),
                            QStringLiteral("apps-1"), path(QStringLiteral("payload.json"))});
  QCOMPARE(sign.exitCode, 1);
  QVERIFY2(sign.err.contains("more than the 1048576 the app accepts"), sign.err);
  // Callers save standard output as the manifest, so a refusal must not print part of one.
  QVERIFY(sign.out.isEmpty());
}

void ReleaseToolTest::summaryShowsEntryTextAsItStands() {
  // Placeholders of the formatting in the version and notes, and a terminal escape sequence.
  const QByteArray publicKey = publish(path(QStringLiteral("keys")), 4, QStringLiteral("1.%1"),
                                       QStringLiteral("v%2 \x1b]0;pwned\x07"
                                                      "done"));
  QVERIFY(!publicKey.isEmpty());
  const Run verified = runTool({QStringLiteral("verify"), QStringLiteral("--public-key"),
                                QString::fromLatin1(publicKey), path(QStringLiteral("manifest.json"))});
  QCOMPARE(verified.exitCode, 0);
  // Filling a template with chained QString::arg calls would treat the %1 inside the version as a
  // further place to fill.
  QVERIFY2(verified.out.contains("  latest     1.%1 (build 12)\n"), verified.out);
  // Control characters appear as their visible symbols: 0x1b becomes U+241B and 0x07 becomes
  // U+2407. The literal is split before "done" because its d is a hex digit and would be read as
  // part of the escape.
  QVERIFY2(verified.out.contains("  notes      v%2 \xe2\x90\x9b]0;pwned\xe2\x90\x87"
                                 "done\n"),
           verified.out);
  QVERIFY2(!verified.out.contains('\x1b'), verified.out);
}

// The out column must match exactly, while err only has to occur in standard error, so an empty
// err accepts any text there. Exit code 2 stands for a bad argument, 1 for a manifest that was
// refused.
void ReleaseToolTest::verifyRefusesWhatItCannotJudge_data() {
  QTest::addColumn<QString>("publicKey");
  QTest::addColumn<QString>("manifest");
  QTest::addColumn<int>("exitCode");
  QTest::addColumn<QByteArray>("out");
  QTest::addColumn<QByteArray>("err");
  const QString key = QString::fromLatin1(QByteArray(32, 'k').toBase64());
  // 31 bytes also encode to 44 characters, so only the decoded length tells this key from a proper
  // one.
  const QString shortKey = QString::fromLatin1(QByteArray(31, 'k').toBase64());

  QTest::newRow("key not base64") << QStringLiteral("not a key!") << QStringLiteral("manifest.json") << 2
                                  << QByteArray() << QByteArray("--public-key must be");
  QTest::newRow("key of 31 bytes") << shortKey << QStringLiteral("manifest.json") << 2 << QByteArray()
                                   << QByteArray("--public-key must be");
  // Opening a FIFO for reading normally blocks until a writer appears; the tool has to notice the
  // file type instead of waiting.
  QTest::newRow("manifest a FIFO") << key << QStringLiteral("fifo") << 1 << QByteArray()
                                   << QByteArray("not a regular file");
  QTest::newRow("manifest a folder") << key << QStringLiteral("folder") << 1 << QByteArray()
                                     << QByteArray("not a regular file");
  QTest::newRow("manifest of 1 048 577 bytes")
      << key << QStringLiteral("huge.json") << 1 << QByteArray("The update manifest is too large.\n")
      << QByteArray();
  QTest::newRow("manifest with NUL then junk")
      << key << QStringLiteral("nul.json") << 1 << QByteArray("The update manifest is not valid JSON.\n")
      << QByteArray();
}

void ReleaseToolTest::verifyRefusesWhatItCannotJudge() {
  QFETCH(QString, publicKey);
  QFETCH(QString, manifest);
  QFETCH(int, exitCode);
  QFETCH(QByteArray, out);
  QFETCH(QByteArray, err);
  QVERIFY(writeFile(path(QStringLiteral("manifest.json")), "{}"));
  // mkfifo fails if the name exists, so this relies on init() giving each row its own directory.
  QCOMPARE(::mkfifo(QFile::encodeName(path(QStringLiteral("fifo"))).constData(), 0600), 0);
  QVERIFY(QDir(path(QString())).mkdir(QStringLiteral("folder")));
  // One byte over the limit. Spaces alone are not valid JSON either, so the expected message shows
  // that size is checked before parsing.
  QVERIFY(writeFile(path(QStringLiteral("huge.json")), QByteArray(1048577, ' ')));
  // The text before the NUL is valid JSON by itself, so a reader that stops there would miss the
  // junk. The NUL is appended as a char because a QByteArray built from a plain literal ends at
  // the first one.
  QVERIFY(writeFile(path(QStringLiteral("nul.json")),
                    QByteArray(R"({"schema":1,"key_id":"apps-1","payload":"","sig":""})") + '\0' + "junk"));

  const Run run =
      runTool({QStringLiteral("verify"), QStringLiteral("--public-key"), publicKey, path(manifest)});
  QCOMPARE(run.exitCode, exitCode);
  QCOMPARE(run.out, out);
  QVERIFY2(run.err.contains(err), run.err);
}

QTEST_GUILESS_MAIN(ReleaseToolTest)
#include "release_tool_test.moc"
