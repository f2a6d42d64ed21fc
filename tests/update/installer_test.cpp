// The installer is the last gate before a downloaded app replaces the running one: every refusal
// below must stop the installation with its own words, and nothing it refuses may be left where
// the next step would use it. Archives are real zips unpacked by the real tools; only the store
// is a fake.

#include "bundle_signing.h"
#include "fake_https_fetcher.h"
#include "platform/linux_installer_tools.h"
#include "task_helpers.h"
#include "test_files.h"
#include "test_identity.h"
#include "update/bundle_signature.h"
#include "update/installer.h"
#include "update/update_exception.h"
#include "zip_writer.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>
#include <functional>
#include <sys/stat.h>

using namespace norvale;

namespace {

using test::build10;

using test::readFile;
using test::writeFile;

// Fills the two values the installer compares, the bundle id and the build, into a minimal
// property list. They go in unescaped, so callers must pass text without XML special characters.
QByteArray infoPlist(const QString &bundleId, const QString &build) {
  return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                         "\t<key>CFBundleExecutable</key>\n\t<string>Norvale</string>\n"
                         "\t<key>CFBundleIdentifier</key>\n\t<string>") +
          bundleId + QStringLiteral("</string>\n\t<key>CFBundleVersion</key>\n\t<string>") + build +
          QStringLiteral("</string>\n</dict>\n</plist>\n"))
      .toUtf8();
}

// Describes exactly the bytes passed in: checksum and size are computed from them. A test gets a
// mismatch by letting the store serve other bytes than those announced here. Build 12 matches the
// default of makeBundle, so the two agree unless a test changes one.
Release releaseOf(const QByteArray &zip, qint64 build = 12,
                  QString url = QStringLiteral("https://updates.norvale.test/norvale-12.zip")) {
  return Release{QStringLiteral("1.12.0"),
                 build,
                 url,
                 QString::fromLatin1(QCryptographicHash::hash(zip, QCryptographicHash::Sha256).toHex()),
                 zip.size(),
                 QString()};
}

} // namespace

// Follows an update through the installer's steps: download writes the archive, unpack puts its
// app in the staging folder, check compares ids, build and signature, and handOff starts the
// helper that would swap the apps. Each test makes its own Rig, with a separate temporary folder,
// key and installer, so nothing carries over. Refusals arrive as UpdateException, and the tests
// compare their exact words wherever these are fixed.
class InstallerTest : public QObject {
  Q_OBJECT

  struct Rig {
    // Members are initialised in the order they are declared, and later ones use earlier ones: the
    // paths need dir, bundleKeys needs bundleKey, and the installer needs everything above it.
    // Keep the order when adding a field.
    QTemporaryDir dir;
    QString updateDir = dir.path() + QStringLiteral("/update");
    QString source = dir.path() + QStringLiteral("/source");
    // Shared with the installer, so that a test can set the next answer and afterwards read which
    // addresses were asked for.
    std::shared_ptr<test::FakeStore> store = std::make_shared<test::FakeStore>();
    release::SigningKey bundleKey = release::SigningKey::generate();
    // Maps a key id to its public key in base64. signBundle is given the same id, "bundle-1",
    // which is how a signature finds its key.
    BundleSignature::TrustedKeys bundleKeys{
        {QStringLiteral("bundle-1"), QString::fromLatin1(bundleKey.publicKey().toBase64())}};
    // Replaces the signature check with one that trusts this rig's key. The lambda holds a pointer
    // to the Rig, so the Rig must stay in place while the tools are in use. The bundle path is
    // taken by value so that the coroutine has its own copy.
    std::shared_ptr<LinuxInstallerTools> tools =
        std::make_shared<LinuxInstallerTools>([this](QString bundle) -> QCoro::Task<ToolResult> {
          try {
            BundleSignature::verify(bundle, bundleKeys);
            co_return ToolResult{};
          } catch (const BundleSignatureError &refused) {
            // The verifier's exception becomes a failed tool run: exit code 1 and the reason as
            // error output. The second line is there to show that only the first one reaches the
            // user, since none of the expected messages contains "more detail".
            co_return ToolResult{1, {}, QByteArray(refused.what()) + "\nmore detail"};
          }
        });
    // The process id is the one the helper waits for before it swaps. Here that is the test
    // itself, which handOffStartsTheHelperDetached relies on.
    Installer installer{build10(), updateDir, store, tools, QCoreApplication::applicationPid()};

    // NORVALE_SWAP_TOOL is a path that the build has to define for this test.
    Rig() { tools->setSwapToolSource(QStringLiteral(NORVALE_SWAP_TOOL)); }

    // A bundle under source/ as a publisher would lay it out.
    QString makeBundle(const QString &relative,
                       const QString &bundleId = QStringLiteral("com.morvel.norvale"),
                       const QString &build = QStringLiteral("12"), bool sign = true) {
      // Files come first and the signature last, since it seals what is there at that moment. A
      // test that changes the returned bundle afterwards therefore breaks the seal on purpose.
      const QString bundle = source + QLatin1Char('/') + relative;
      writeFile(bundle + QStringLiteral("/Contents/Info.plist"), infoPlist(bundleId, build));
      // The last argument makes the file executable, a bit that the signature also covers.
      writeFile(bundle + QStringLiteral("/Contents/MacOS/Norvale"), "new app", true);
      writeFile(bundle + QStringLiteral("/Contents/Frameworks/libApp.so"), "library");
      // Without signing, a caller can add files and then sign the bundle itself, with this key or
      // another, or leave it unsigned.
      if (sign) {
        release::signBundle(bundle, bundleKey, QStringLiteral("bundle-1"));
      }
      return bundle;
    }

    // Archives everything under source/ (as a zip unless another format is given), renaming entries
    // with a bsdtar substitution when given. The entries go in reverse order of their names, so that
    // one named like a zip's first bytes leads.
    QString zipSource(const QString &substitution = QString(),
                      const QString &format = QStringLiteral("zip")) {
      // The archive lies beside source/ and not in it, so it cannot end up containing itself.
      const QString zip = dir.path() + QStringLiteral("/release.zip");
      QStringList arguments{QStringLiteral("-cf"), zip, QStringLiteral("--format"), format};
      if (!substitution.isEmpty()) {
        arguments << QStringLiteral("-s") << substitution;
      }
      // Changing into source/ first makes the entry names relative, so the app appears as
      // Norvale.app/ at the top of the archive.
      arguments << QStringLiteral("-C") << source
                << QDir(source).entryList(QDir::AllEntries | QDir::NoDotAndDotDot,
                                          QDir::Name | QDir::Reversed);
      // Without an archive no result would mean anything, so this ends the whole run instead of
      // failing one row.
      if (QProcess::execute(QStringLiteral("/usr/bin/bsdtar"), arguments) != 0) {
        qFatal("bsdtar could not make the test archive");
      }
      return zip;
    }

    // Unpacks and checks; the refusal's words, or empty when the app passed.
    QString unpackAndCheck(const QString &zip,
                           const QString &entryBundleId = QStringLiteral("com.morvel.norvale")) {
      // Both steps share one try block, so a caller sees the words of whichever refused first and
      // tells the steps apart by the message. Other exceptions are not caught here.
      try {
        const QString bundle = test::await(installer.unpack(zip));
        AppEntry entry;
        entry.bundleId = entryBundleId;
        // The release describes the three bytes "zip" and not the real archive. That does no harm,
        // because checksum and size belong to the download; here the build, 12, is what counts.
        test::await(installer.check(bundle, entry, releaseOf(QByteArray("zip"))));
        return QString();
      } catch (const UpdateException &refused) {
        return refused.message();
      }
    }
  };

private Q_SLOTS:
  // The release always announces the ten bytes 0123456789. A failure of -1 means the transfer
  // itself ends normally, and partialLeft is what the .part file must hold afterwards.
  void downloadRefusals_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("partialLeft");
    const QString https = QStringLiteral("https://updates.norvale.test/norvale-12.zip");
    QTest::newRow("http address") << "http://updates.norvale.test/norvale-12.zip" << QList<QByteArray>{} << -1
                                  << "The update address is not a secure web address." << QByteArray();
    // 6 + 5 bytes is one over the ten announced. The second chunk is refused as a whole before it
    // is written, so only the first six bytes remain.
    QTest::newRow("one byte more") << https << QList<QByteArray>{"012345", "6789X"} << -1
                                   << "The download is larger than announced; it was stopped."
                                   << QByteArray("012345");
    // 5 + 4 = 9 bytes is noticed only when the transfer ends, so all that arrived is still in the
    // partial file.
    QTest::newRow("one byte fewer") << https << QList<QByteArray>{"01234", "5678"} << -1
                                    << "The download is incomplete (9 of 10 bytes)."
                                    << QByteArray("012345678");
    // The length is right, ten bytes, and only the last one differs, so it takes the checksum to
    // notice. Unlike the two rows above, nothing of the data is kept.
    QTest::newRow("a changed byte") << https << QList<QByteArray>{"01234", "5678X"} << -1
                                    << "The download does not match its checksum; it was discarded."
                                    << QByteArray();
    QTest::newRow("status") << https << QList<QByteArray>{} << int(HttpFailure::Kind::status)
                            << "The update server answered 404." << QByteArray();
    QTest::newRow("time limit") << https << QList<QByteArray>{} << int(HttpFailure::Kind::timeout)
                                << "The update server did not answer in time." << QByteArray();
    QTest::newRow("network") << https << QList<QByteArray>{} << int(HttpFailure::Kind::network)
                             << "Cannot reach the update server (Connection refused)." << QByteArray();
    QTest::newRow("tls") << https << QList<QByteArray>{} << int(HttpFailure::Kind::tls)
                         << "The update server could not be trusted (Connection refused)." << QByteArray();
  }
  void downloadRefusals() {
    QFETCH(QString, url);
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(int, failure);
    QFETCH(QString, message);
    QFETCH(QByteArray, partialLeft);
    Rig rig;
    // A leftover of an earlier attempt never counts towards this one.
    writeFile(rig.updateDir + QStringLiteral("/norvale-12.zip.part"), "stale");
    // The chunks are delivered one by one, so the rows also decide at which chunk a refusal falls.
    test::FakeStore::Answer answer{{chunks.begin(), chunks.end()}, std::nullopt, nullptr};
    if (failure >= 0) {
      // Every kind carries the same text and the same 404, so the expected messages show which of
      // them each kind reports: the status row only the number, network and tls only the text, the
      // time limit neither.
      answer.failure = HttpFailure(HttpFailure::Kind(failure), QStringLiteral("Connection refused"), 404);
    }
    rig.store->answer(answer);
    try {
      test::await(rig.installer.download(releaseOf("0123456789", 12, url), [](qint64, qint64) {}));
      QFAIL("the download was accepted");
    } catch (const UpdateException &refused) {
      QCOMPARE(refused.message(), message);
    }
    // An address that is not https is refused before the store is asked at all; the other rows ask
    // exactly once, so there is no silent retry.
    QCOMPARE(rig.store->urls.size(), std::size_t(url.startsWith(QStringLiteral("https:")) ? 1 : 0));
    // Whatever the refusal, nothing may carry the final name, since that is the name a finished
    // download gets.
    QVERIFY(!QFileInfo::exists(rig.updateDir + QStringLiteral("/norvale-12.zip")));
    // The http row is left out because it is refused before any transfer could replace the stale
    // file.
    if (url.startsWith(QStringLiteral("https:"))) {
      QCOMPARE(readFile(rig.updateDir + QStringLiteral("/norvale-12.zip.part")), partialLeft);
    }
  }

  void aCompleteDownloadBecomesTheArchive() {
    Rig rig;
    // An archive of the same name is already there, so the test also shows that a new download
    // replaces it.
    writeFile(rig.updateDir + QStringLiteral("/norvale-12.zip"), "an older download");
    rig.store->answer({{"0123", "456789"}, std::nullopt, nullptr});
    QList<QPair<qint64, qint64>> progress;
    const QString archive =
        test::await(rig.installer.download(releaseOf("0123456789"), [&](qint64 received, qint64 size) {
          progress.append({received, size});
        }));
    QCOMPARE(archive, rig.updateDir + QStringLiteral("/norvale-12.zip"));
    QCOMPARE(readFile(archive), QByteArray("0123456789"));
    QVERIFY(!QFileInfo::exists(archive + QStringLiteral(".part")));
    // Progress reports the total so far and not the size of each chunk: 4 bytes, then 4 + 6 = 10,
    // each time with the announced size.
    QCOMPARE(progress, (QList<QPair<qint64, qint64>>{{4, 10}, {10, 10}}));
  }

  // "layout" is the case number in the switch of unpackAndCheck, so a new row needs a case there
  // too. An empty message means the app must pass.
  void unpackAndCheck_data() {
    QTest::addColumn<int>("layout");
    QTest::addColumn<QString>("message");
    QTest::newRow("signed app") << 0 << "";
    QTest::newRow("two apps") << 1 << "The update does not contain exactly one app.";
    QTest::newRow("app inside a folder") << 2 << "The update does not contain exactly one app.";
    QTest::newRow("../ entry")
        << 3 << "The update could not be unpacked: archive entry outside the destination: ../Norvale.app/";
    QTest::newRow("wrong bundle id")
        << 4 << "The update is for another app (com.example.other), not com.morvel.norvale.";
    QTest::newRow("entry names another app")
        << 5 << "The update is for another app (com.morvel.norvale), not com.morvel.norvale.";
    QTest::newRow("wrong build") << 6 << "The update is build 11, not the announced build 12.";
    QTest::newRow("no build") << 7 << "The update has no CFBundleVersion.";
    QTest::newRow("unsigned") << 8
                              << "The update failed its signature check: code object is not signed at all";
    QTest::newRow("tampered signed file")
        << 9 << "The update failed its signature check: a sealed file was modified: Contents/MacOS/Norvale";
    QTest::newRow("file added after signing") << 10
                                              << "The update failed its signature check: a file was added "
                                                 "that is not sealed: Contents/Frameworks/extra";
    QTest::newRow("signed by another key")
        << 11 << "The update failed its signature check: the bundle signature is not valid";
    QTest::newRow("a link in the bundle") << 12
                                          << "The update could not be unpacked: the archive holds a link: "
                                             "Norvale.app/Contents/Resources/passwd";
    QTest::newRow("a tar archive") << 13 << "The update could not be unpacked: not a zip archive";
    QTest::newRow("executable without its bit") << 14
                                                << "The update failed its signature check: a sealed file "
                                                   "lost its executable bit: Contents/MacOS/Norvale";
    QTest::newRow("a folder added after signing")
        << 15
        << "The update failed its signature check: a folder was added that is not sealed: Contents/PlugIns";
    // Only the beginning of the message: the limit depends on the size of the finished zip, so the
    // test adds the number once the archive exists.
    QTest::newRow("unpacks far beyond its size")
        << 16 << "The update could not be unpacked: the archive unpacks to more than ";
    QTest::newRow("a tar that begins like a zip")
        << 17 << "The update could not be unpacked: not a zip archive";
    QTest::newRow("more entries than allowed")
        << 18 << "The update could not be unpacked: the archive holds more than 20000 entries";
    // bsdtar makes a zip's FIFO entry a plain empty file: nothing waits on it, and it is no plist.
    QTest::newRow("a FIFO entry as Info.plist") << 19 << "The update has no CFBundleIdentifier.";
    // Unlike the FIFO, a device entry is already refused while unpacking, so the message is that
    // of the unpack step.
    QTest::newRow("a device entry as Info.plist") << 20
                                                  << "The update could not be unpacked: the archive holds a "
                                                     "special file: Norvale.app/Contents/Info.plist";
  }
  // Builds one archive per layout and sends it through unpack and check. Most cases start from a
  // good signed bundle and spoil a single thing, so that the message can only come from that.
  void unpackAndCheck() {
    QFETCH(int, layout);
    QFETCH(QString, message);
    Rig rig;
    QString substitution;
    QString format = QStringLiteral("zip");
    QString entryBundleId = QStringLiteral("com.morvel.norvale");
    const QString app = QStringLiteral("Norvale.app");
    // Archives that no tool makes are written byte by byte.
    QList<test::ZipEntry> written;
    // Archives written by hand need their folder entries too, which bsdtar would otherwise add by
    // itself.
    const QList<test::ZipEntry> bundleFolders{{QStringLiteral("Norvale.app/"), S_IFDIR | 0755},
                                              {QStringLiteral("Norvale.app/Contents/"), S_IFDIR | 0755}};
    // Refused by what the listing says, before anything lands in the staging folder.
    bool refusedUnpacked = false;
    switch (layout) {
    case 0:
      rig.makeBundle(app);
      break;
    case 1:
      rig.makeBundle(app);
      rig.makeBundle(QStringLiteral("Other.app"));
      break;
    case 2:
      rig.makeBundle(QStringLiteral("folder/") + app);
      break;
    case 3:
      rig.makeBundle(app);
      // A bsdtar substitution with commas as separators: it puts ../ before each name, so
      // Norvale.app/ becomes ../Norvale.app/.
      substitution = QStringLiteral(",^,../,");
      break;
    case 4:
      rig.makeBundle(app, QStringLiteral("com.example.other"));
      break;
    case 5:
      rig.makeBundle(app);
      entryBundleId = QStringLiteral("com.example.other");
      break;
    case 6:
      rig.makeBundle(app, QStringLiteral("com.morvel.norvale"), QStringLiteral("11"));
      break;
    case 7: {
      // The bundle may stay unsigned, as the Info.plist is read before the signature is checked
      // and the missing build is reported first.
      const QString bundle =
          rig.makeBundle(app, QStringLiteral("com.morvel.norvale"), QStringLiteral("12"), false);
      writeFile(bundle + QStringLiteral("/Contents/Info.plist"),
                "<plist "
                "version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>com.morvel.norvale</string></"
                "dict></plist>");
      break;
    }
    case 8:
      rig.makeBundle(app, QStringLiteral("com.morvel.norvale"), QStringLiteral("12"), false);
      break;
    case 9:
      // The new content has the same length as "new app", so comparing sizes would not reveal the
      // change.
      writeFile(rig.makeBundle(app) + QStringLiteral("/Contents/MacOS/Norvale"), "new apq");
      break;
    case 10:
      writeFile(rig.makeBundle(app) + QStringLiteral("/Contents/Frameworks/extra"), "x");
      break;
    case 11: {
      const QString bundle =
          rig.makeBundle(app, QStringLiteral("com.morvel.norvale"), QStringLiteral("12"), false);
      // Signed under the trusted id "bundle-1" but with a different key, so the key is found and
      // it is the signature itself that fails.
      release::signBundle(bundle, release::SigningKey::generate(), QStringLiteral("bundle-1"));
      break;
    }
    case 12: {
      const QString bundle = rig.makeBundle(app);
      QDir().mkpath(bundle + QStringLiteral("/Contents/Resources"));
      // The link is added after signing, but the unpack step refuses it before the signature is
      // looked at.
      QFile::link(QStringLiteral("/etc/passwd"), bundle + QStringLiteral("/Contents/Resources/passwd"));
      break;
    }
    case 13:
      rig.makeBundle(app);
      // The file is still called release.zip, so the refusal has to come from its content and not
      // from its name.
      format = QStringLiteral("ustar");
      refusedUnpacked = true;
      break;
    case 14:
      // Takes away the executable bit and leaves the content alone, so that the bit is the only
      // difference from what was signed.
      QVERIFY(QFile::setPermissions(rig.makeBundle(app) + QStringLiteral("/Contents/MacOS/Norvale"),
                                    QFileDevice::ReadOwner | QFileDevice::WriteOwner));
      break;
    case 15:
      QVERIFY(QDir().mkpath(rig.makeBundle(app) + QStringLiteral("/Contents/PlugIns")));
      break;
    case 16: {
      const QString bundle =
          rig.makeBundle(app, QStringLiteral("com.morvel.norvale"), QStringLiteral("12"), false);
      // Two MiB of zeros shrink to very little in a zip, which puts the unpacked size far above
      // what an archive that small may hold. The file is added before signing, so the signature is
      // not what fails.
      writeFile(bundle + QStringLiteral("/Contents/Resources/zeros"), QByteArray(2 * 1024 * 1024, '\0'));
      release::signBundle(bundle, rig.bundleKey, QStringLiteral("bundle-1"));
      break;
    }
    case 17:
      // A signed app, but a tar: its first entry's name is the zip signature.
      rig.makeBundle(app);
      // A tar begins with the name of its first entry, so this file puts the four bytes of a zip
      // signature at the very start. It sorts after Norvale.app, and the reversed order in
      // zipSource therefore places it first.
      writeFile(rig.source + QStringLiteral("/PK\x03\x04"), "not a zip");
      format = QStringLiteral("ustar");
      refusedUnpacked = true;
      break;
    case 18:
      written = bundleFolders;
      // Counting starts at the two folders already present and includes the limit itself: 2
      // folders plus 19999 files make 20001 entries, one more than the 20000 allowed.
      for (qint64 i = written.size(); i <= LinuxInstallerTools::kMaxEntries; ++i) {
        written.append({QStringLiteral("Norvale.app/Contents/%1").arg(i), S_IFREG | 0644});
      }
      refusedUnpacked = true;
      break;
    case 19:
    case 20:
      written = bundleFolders;
      written.append({QStringLiteral("Norvale.app/Contents/MacOS/Norvale"), S_IFREG | 0755, "new app"});
      // The two layouts differ only in the kind of this entry, FIFO or character device. No
      // signature is needed, since both are refused before it would be checked.
      written.append({QStringLiteral("Norvale.app/Contents/Info.plist"),
                      quint32(layout == 19 ? S_IFIFO : S_IFCHR) | 0644});
      // The FIFO layout does get unpacked, as an empty file, and is refused only by the check, so
      // its staging folder is not expected to be empty.
      refusedUnpacked = layout == 20;
      break;
    }
    QString zip;
    if (written.isEmpty()) {
      zip = rig.zipSource(substitution, format);
    } else {
      zip = rig.dir.path() + QStringLiteral("/release.zip");
      writeFile(zip, test::zipArchive(written));
    }
    // The allowed size is worked out from the zip's own size, which is known only now.
    if (layout == 16) {
      message += QString::number(LinuxInstallerTools::maxUnpackedBytes(QFileInfo(zip).size())) +
                 QStringLiteral(" bytes");
    }
    QCOMPARE(rig.unpackAndCheck(zip, entryBundleId), message);
    if (layout == 3) {
      // Seen from the staging folder, ../Norvale.app would be this path in the update folder, so
      // nothing may have appeared there.
      QVERIFY(!QFileInfo::exists(rig.dir.path() + QStringLiteral("/update/Norvale.app")));
    }
    if (refusedUnpacked) {
      // Hidden and System are included so that dot files, FIFOs and broken links would be noticed
      // as well.
      QVERIFY(QDir(rig.updateDir + QStringLiteral("/staging"))
                  .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    }
  }

  // The signature seals a file's owner-executable bit and nothing else of its mode: the rest is
  // the archive's word. Whatever modes a re-packed archive carries (under umask 000, and as root
  // with set-id bits), the unpacked bundle has the modes of its kinds: folders and executables
  // 0755, other files 0644.
  void unpackedEntriesGetTheModesOfTheirKind_data() {
    // The modes are what the archive claims for each kind of entry; both rows expect the same
    // result on disk.
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<int>("executableMode");
    QTest::newRow("writable by all") << 0777 << 0666 << 0777;
    QTest::newRow("set-id and sticky bits") << 07777 << 06644 << 06755;
  }
  void unpackedEntriesGetTheModesOfTheirKind() {
    QFETCH(int, folderMode);
    QFETCH(int, fileMode);
    QFETCH(int, executableMode);
    Rig rig;
    const QString bundle = rig.makeBundle(QStringLiteral("Norvale.app"));
    // The iterator below returns only what is inside the bundle, so the top folder has to be added
    // by hand.
    QList<test::ZipEntry> entries{{QStringLiteral("Norvale.app/"), quint32(S_IFDIR | folderMode)}};
    QDirIterator it(bundle, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QFileInfo entry(it.next());
      // Names are made relative to the bundle and put under Norvale.app/; a folder's name also
      // ends in a slash, which marks it as a folder in a zip.
      const QString name = QStringLiteral("Norvale.app/") + QDir(bundle).relativeFilePath(entry.filePath());
      if (entry.isDir()) {
        entries.append({name + QLatin1Char('/'), quint32(S_IFDIR | folderMode)});
      } else {
        // The kind comes from the file as makeBundle wrote it, so the executable bit the signature
        // expects is kept while the rest of the mode is exaggerated.
        entries.append({name, quint32(S_IFREG | (entry.isExecutable() ? executableMode : fileMode)),
                        readFile(entry.filePath())});
      }
    }
    const QString zip = rig.dir.path() + QStringLiteral("/release.zip");
    writeFile(zip, test::zipArchive(entries));
    // With an empty umask the system takes no bits away, so any mode that is too wide would show.
    // The old mask is restored before the first comparison, since a failing one would leave the
    // test early.
    const mode_t savedMask = ::umask(0);
    const QString refusal = rig.unpackAndCheck(zip);
    ::umask(savedMask);
    QCOMPARE(refusal, QString());

    const QString unpacked = rig.updateDir + QStringLiteral("/staging/Norvale.app");
    QDirIterator unpackedIt(unpacked, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
    int checked = 0;
    // Starts with the bundle folder itself, which the iterator does not return, and then takes
    // each entry inside; an empty path ends the loop.
    for (QString path = unpacked; !path.isEmpty();
         path = unpackedIt.hasNext() ? unpackedIt.next() : QString()) {
      struct stat status {};
      QCOMPARE(::lstat(QFile::encodeName(path).constData(), &status), 0);
      const bool executable = S_ISDIR(status.st_mode) || path.endsWith(QStringLiteral("/MacOS/Norvale"));
      // The mask 07777 keeps the set-id and sticky bits in the comparison, so a leftover 04755
      // would not pass as 0755.
      QCOMPARE(int(status.st_mode & 07777), executable ? 0755 : 0644);
      ++checked;
    }
    // As many items on disk as entries in the archive: none was left out, and the loop did not end
    // early.
    QCOMPARE(checked, entries.size());
  }

  // An entry path longer than the system takes is refused, and what bsdtar unpacked of it before
  // goes too: a staging folder that cannot be removed would fail every later update.
  void aRefusedArchiveLeavesNothingBehind() {
    Rig rig;
    QString deep = QStringLiteral("Norvale.app");
    // Each round adds 201 characters. With the Linux PATH_MAX of 4096, the 11 of Norvale.app grow
    // to 11 + 21 * 201 = 4232. Each part stays at 200, under the usual limit of 255 for a single
    // name, so only the whole path is too long.
    while (deep.size() <= PATH_MAX) {
      deep += QLatin1Char('/') + QString(200, QLatin1Char('d'));
    }
    const QString zip = rig.dir.path() + QStringLiteral("/release.zip");
    writeFile(zip, test::zipArchive({{deep + QStringLiteral("/file"), S_IFREG | 0644, "deep"}}));
    const QString refusal = rig.unpackAndCheck(zip);
    // Only the beginning is compared, because the rest depends on how the failure is worded.
    QVERIFY2(refusal.startsWith(QStringLiteral("The update could not be unpacked: ")), qPrintable(refusal));
    QVERIFY(!QFileInfo::exists(rig.updateDir + QStringLiteral("/staging")));

    // The same installer must then accept a good archive, which shows that the refusal did not
    // block later updates.
    rig.makeBundle(QStringLiteral("Norvale.app"));
    QCOMPARE(rig.unpackAndCheck(rig.zipSource()), QString());
  }

  // The Info.plist is read before the signature is checked: what sits there must be a file of
  // the bundle, or the check refuses it without reading (a FIFO would freeze the app).
  void anInfoPlistThatIsNoFileIsRefusedUnread_data() {
    QTest::addColumn<bool>("fifo");
    QTest::newRow("a FIFO") << true;
    QTest::newRow("a link to a file elsewhere") << false;
  }
  void anInfoPlistThatIsNoFileIsRefusedUnread() {
    QFETCH(bool, fifo);
    Rig rig;
    const QString bundle = rig.makeBundle(QStringLiteral("Norvale.app"));
    const QString plist = bundle + QStringLiteral("/Contents/Info.plist");
    const QString elsewhere = rig.dir.path() + QStringLiteral("/elsewhere.plist");
    // The valid plist is moved out of the bundle and not deleted, so that the link row has a real
    // file to point to.
    QFile::rename(plist, elsewhere);
    if (fifo) {
      // Opening a FIFO to read waits until someone writes to it, and nobody does here, so a check
      // that opened it would hang instead of failing.
      QCOMPARE(::mkfifo(QFile::encodeName(plist).constData(), 0600), 0);
    } else {
      // The link leads to a plist with the right id and build. Were it followed, those would be
      // found and the message would be a different one.
      QVERIFY(QFile::link(elsewhere, plist));
    }
    AppEntry entry;
    entry.bundleId = QStringLiteral("com.morvel.norvale");
    try {
      // Calls check directly on the source bundle, because unpack already refuses an archive with
      // a link in it.
      test::await(rig.installer.check(bundle, entry, releaseOf(QByteArray("zip"))));
      QFAIL("the bundle was accepted");
    } catch (const UpdateException &refused) {
      QCOMPARE(refused.message(), QStringLiteral("The update has no CFBundleIdentifier."));
    }
  }

  void handOffStartsTheHelperDetached() {
    Rig rig;
    // A single round keeps the helper's wait for this process short, so that it gives up while the
    // test is still watching.
    rig.installer.setHelperWaitRounds(1);
    const QString app = rig.dir.path() + QStringLiteral("/Apps/Norvale.app");
    const QString bundle = rig.makeBundle(QStringLiteral("Norvale.app"));
    writeFile(app + QStringLiteral("/Contents/Info.plist"), "old");
    // Returns although this process is still running and the helper is waiting for it to end,
    // which is only possible because the helper runs on its own.
    test::await(rig.installer.handOff(app, bundle));
    const QString script = rig.updateDir + QStringLiteral("/helper.sh");
    const QFileDevice::Permissions mode = QFile::permissions(script);
    QVERIFY(mode.testFlag(QFileDevice::ExeOwner));
    // The script decides what gets swapped, so no right for group or others may be set on it.
    QVERIFY(!(mode & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                      QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther)));
    // This process never quits, so the helper gives up and changes nothing.
    const QString log = rig.updateDir + QStringLiteral("/helper.log");
    // The helper writes its log from another process, so the test polls for the line instead of
    // reading once.
    QTRY_VERIFY(readFile(log).contains("nothing changed"));
    // The start line shows that the process id and both paths reached the helper unchanged and in
    // the right roles.
    const QByteArray expectedStart =
        "helper start pid=" + QByteArray::number(QCoreApplication::applicationPid()) +
        " cur=" + app.toUtf8() + " new=" + bundle.toUtf8() + "\n";
    QVERIFY2(readFile(log).contains(expectedStart), readFile(log).constData());
    // The old app still has its own content, so giving up happened before anything was swapped.
    QCOMPARE(readFile(app + QStringLiteral("/Contents/Info.plist")), QByteArray("old"));
  }
};

// The QCoreApplication made here provides the event loop that the awaited tasks and the polling
// above depend on.
QTEST_GUILESS_MAIN(InstallerTest)
#include "installer_test.moc"
