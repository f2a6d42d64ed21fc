// From the store to the swapped bundle with nothing faked: norvale-release lays out, signs and
// serves build 11 over HTTPS; the updater (with the keys and CA of this build) offers it, downloads,
// verifies and hands off; the swap helper replaces the installed build 10 once "the app" (a stand-in
// process, so that each hostile store is quick to try; app_update_test runs the real app) has quit,
// and the new bundle starts. Every hostile store must leave the installed bundle exactly as it was.

#include "local_https_store.h"
#include "release_tool.h"
#include "signing_key.h"
#include "task_helpers.h"
#include "test_identity.h"
#include "update/bundle_signature.h"
#include "update/installer.h"
#include "update/manifest_verifier.h"
#include "update/qt_https_fetcher.h"
#include "update/updater.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <httplib.h>
#include <memory>
#include <sys/stat.h>

using namespace norvale;
using namespace norvale::test;
using namespace std::chrono_literals;

namespace {

// Only the rows about waits shorten them; every other row runs with the limits of the app.
constexpr HttpLimits kAppManifestLimits = Updater::kManifestLimits;
// These are the defaults of makeUpdater, so a test that passes no limits downloads as the app
// does.
constexpr HttpLimits kAppDownloadLimits = Installer::kDownloadLimits;
// A stall is caught by the limit between chunks.
constexpr HttpLimits kStallLimits{5s, 500ms, 500ms};
// A store that drips a byte every 100 ms never passes the limit between chunks; only the overall
// deadline ends it.
constexpr HttpLimits kDripLimits{5s, 500ms, 500ms, 1500ms};
// Each gap of 100 ms is a fifth of the 500 ms allowed between chunks, while about 15 bytes use up
// the overall 1500 ms. Raising it to 500 ms or more would trip the chunk limit instead and leave
// the deadline untested.
constexpr auto kDripEvery = 100ms;

using test::build10;

// An app bundle whose executable, when started, leaves a note beside the bundle.
void makeApp(const QString &bundle, int build) {
  // The <string>%1</string> of CFBundleVersion is what the install test searches for to tell build
  // 10 from build 11.
  writeFile(bundle + QStringLiteral("/Contents/Info.plist"),
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                           "\t<key>CFBundleExecutable</key>\n\t<string>Norvale</string>\n"
                           "\t<key>CFBundleIdentifier</key>\n\t<string>com.morvel.norvale</string>\n"
                           "\t<key>CFBundleVersion</key>\n\t<string>%1</string>\n</dict>\n</plist>\n")
                .arg(build)
                .toUtf8());
  // $0 lies in Norvale.app/Contents/MacOS, so three steps up is the folder that holds the bundle:
  // build 11 started from Applications/Norvale.app writes Applications/started-11.
  writeFile(bundle + QStringLiteral("/Contents/MacOS/Norvale"),
            "#!/bin/sh\necho started >\"$(dirname \"$0\")/../../../started-" + QByteArray::number(build) +
                "\"\n",
            true);
  // A nested file whose bytes depend on the build, so the two bundles differ in more than the
  // plist and the script.
  writeFile(bundle + QStringLiteral("/Contents/Frameworks/libApp.so"), "build " + QByteArray::number(build));
}

// Every file of a tree with its bytes, to prove a refused update changed nothing.
QMap<QString, QByteArray> snapshot(const QString &root) {
  // A map sorted by path makes two snapshots comparable whatever order the directory walk yields.
  QMap<QString, QByteArray> files;
  // Hidden is needed so that a leftover dot file counts as a change. Only files are recorded: an
  // empty folder or a changed permission does not show.
  QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    // Keys are relative to root, such as /Norvale.app/Contents/Info.plist, and a hash stands for
    // the content.
    files.insert(path.mid(root.size()), QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256));
  }
  return files;
}

} // namespace

// Drives the updater from manifest check to bundle swap, each test or data row in a Rig of its
// own: a temporary folder with build 10 installed, a signed and zipped build 11 in the store
// folder, and a sleeping process in the role of the app. A test starts its servers first, since
// their ports go into the signed URLs, then publishes a manifest, makes the updater, and awaits
// checkNow before installNow. One test follows an accepted update until build 11 has started; the
// other runs a table of bad stores and compares the installed tree before and after.
class UpdateStoreTest : public QObject {
  Q_OBJECT

  struct Rig {
    // Declared first because the paths below are initialized from it, and so destroyed last, after
    // the updater and the process that use the folder.
    QTemporaryDir dir;
    QString store = dir.path() + QStringLiteral("/store");
    QString installed = dir.path() + QStringLiteral("/Applications/Norvale.app");
    QString updateDir = dir.path() + QStringLiteral("/update");
    QProcess app; // stands in for the running app: the helper waits for its process to end
    // Owns the updater that makeUpdater returns by reference; a second makeUpdater call on the
    // same rig drops the rig's hold on the first one.
    std::shared_ptr<Updater> updater;

    // The order matters: the stage bundle is signed before it is zipped, so the archive carries
    // the signature. Build 10 goes straight into Applications without passing through the release
    // tool.
    Rig() {
      makeApp(installed, 10);
      makeApp(dir.path() + QStringLiteral("/build-11/Norvale.app"), 11);
      runReleaseTool({QStringLiteral("bundle"), QStringLiteral("--app"),
                      dir.path() + QStringLiteral("/build-11/Norvale.app"), QStringLiteral("--out"),
                      dir.path() + QStringLiteral("/stage")});
      runReleaseTool({QStringLiteral("codesign"), QStringLiteral("--key"),
                      kUpdateKeysDir + QStringLiteral("/bundle-signing-key.pem"),
                      dir.path() + QStringLiteral("/stage/Norvale.app")});
      QDir().mkpath(store);
      zipBundle(dir.path() + QStringLiteral("/stage"), store + QStringLiteral("/norvale-11.zip"));
      // The 60 s must outlast a whole row: the hostile rows end by checking that this process
      // still runs.
      app.start(QStringLiteral("/bin/sleep"), {QStringLiteral("60")});
      // makeUpdater reads the process id, which exists only once the process has started.
      app.waitForStarted();
    }
    ~Rig() {
      app.kill();
      app.waitForFinished();
      // The setting is static and would outlast this rig. It is cleared here, in the destructor
      // body, while the updater member still exists.
      Updater::setInstalled(nullptr);
    }

    // Writes store/NAME: the manifest of build 11 at zipUrl, signed with the build's key (or key).
    void publish(const QString &name, qint64 seq, const QString &zipUrl,
                 const release::SigningKey *key = nullptr) {
      // With no key given the manifest is signed by the build's own manifest key, the one the
      // normal rows rely on.
      QString keyFile = kUpdateKeysDir + QStringLiteral("/manifest-signing-key.pem");
      if (key) {
        // The release tool takes its key as a file, so a key held in memory is first written out
        // as PEM.
        keyFile = dir.path() + QStringLiteral("/stage/other-key.pem");
        QFile::remove(keyFile);
        key->writePem(keyFile.toStdString());
      }
      // The manifest describes the archive as it is at this moment, so a row that swaps the
      // archive publishes afterwards, and one that damages it publishes before. The payload is
      // written beside the staged bundle, which is already zipped, so it does not end up in the
      // archive.
      writeFile(store + QLatin1Char('/') + name,
                signedManifest(dir.path() + QStringLiteral("/stage"), seq,
                               store + QStringLiteral("/norvale-11.zip"), zipUrl, keyFile));
    }

    Updater &makeUpdater(const QString &manifestUrl, HttpLimits manifestLimits = kAppManifestLimits,
                         HttpLimits downloadLimits = kAppDownloadLimits) {
      QFile ca(kPkiDir + QStringLiteral("/ca.crt"));
      ca.open(QIODevice::ReadOnly);
      auto fetcher = std::make_shared<QtHttpsFetcher>(HttpsTrust{QSslCertificate::fromData(ca.readAll()),
                                                                 QStringLiteral("127.0.0.1"),
                                                                 QStringLiteral("updates.norvale.test")},
                                                      "norvale/1.0.0+10");
      std::shared_ptr<InstallerTools> tools =
          InstallerTools::forThisSystem(BundleSignature::asTool(BundleSignature::builtInKeys()));
      tools->setSwapToolSource(QStringLiteral(NORVALE_SWAP_TOOL));
      const qint64 appProcess = app.processId();
      Updater::Settings settings{build10(),
                                 QUrl(manifestUrl),
                                 updateDir,
                                 ManifestVerifier::builtInKeys(),
                                 installed + QStringLiteral("/Contents/MacOS/Norvale"),
                                 appProcess,
                                 manifestLimits};
      Updater::Services services{fetcher,
                                 [this, fetcher, tools, appProcess, downloadLimits] {
                                   auto installer = std::make_unique<Installer>(build10(), updateDir, fetcher,
                                                                                tools, appProcess);
                                   installer->setDownloadLimits(downloadLimits, 0ms);
                                   return installer;
                                 },
                                 [this] { app.kill(); }};
      updater = std::make_shared<Updater>(std::move(settings), std::move(services));
      return *updater;
    }
  };

private Q_SLOTS:
  // Objects released with deleteLater wait for a deferred-delete event, which plain event
  // processing may leave queued. Delivering them here keeps one row's leftovers from reaching into
  // the next.
  void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  void build10InstallsBuild11FromTheStore() {
    Rig rig;
    // Started before publishing, because its ephemeral port is part of the archive URL that gets
    // signed.
    ServedStore served(rig.store);
    rig.publish(QStringLiteral("manifest.json"), 5, served.base() + QStringLiteral("/norvale-11.zip"));
    Updater &updater = rig.makeUpdater(served.base() + QStringLiteral("/manifest.json"));

    await(updater.checkNow());
    QCOMPARE(updater.error(), std::nullopt);
    QCOMPARE(updater.decision().need, UpdateNeed::optional);
    QCOMPARE(updater.decision().release->build, 11);

    await(updater.installNow());
    QCOMPARE(updater.error(), std::nullopt);
    // installNow completes while the phase is still installing: the swap itself happens in the
    // helper, after the app has ended, which is why the checks below wait.
    QCOMPARE(updater.phase(), UpdatePhase::installing);
    QVERIFY(rig.app.waitForFinished(5000)); // the updater quit "the app"
    const QString started = rig.dir.path() + QStringLiteral("/Applications/started-11");
    // The note is written by the new bundle's own executable, so once it exists the swap has
    // happened and the bundle can be read without waiting.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(started), 20000);
    QVERIFY(readFile(rig.installed + QStringLiteral("/Contents/Info.plist")).contains("<string>11</string>"));
    // The replaced bundle is kept in the update folder, not deleted.
    QVERIFY(readFile(rig.updateDir + QStringLiteral("/previous/Norvale.app/Contents/Info.plist"))
                .contains("<string>10</string>"));
    const QByteArray helperLog = readFile(rig.updateDir + QStringLiteral("/helper.log"));
    QVERIFY2(helperLog.contains("swapped; opening\n== done\n"), helperLog.constData());
    const QByteArray storeLog = served.log();
    QVERIFY2(storeLog.contains("GET /manifest.json 200") && storeLog.contains("GET /norvale-11.zip 200"),
             storeLog.constData());
  }

  // The number selects the case in the test's switch. The exact message shows which step refused:
  // for time-outs "update store" means the manifest request and "update server" the archive
  // request.
  void hostileStoresChangeNothing_data() {
    QTest::addColumn<int>("scenario");
    QTest::addColumn<QString>("error");
    QTest::newRow("tampered archive") << 0 << "The download does not match its checksum; it was discarded.";
    QTest::newRow("replayed older manifest")
        << 1 << "The update manifest is older than one already seen (4 < 5); it was refused.";
    QTest::newRow("manifest signed by another key")
        << 2 << "The update manifest signature is wrong; it was not trusted.";
    QTest::newRow("endless manifest") << 3 << "The update manifest is too large.";
    QTest::newRow("endless archive") << 4 << "The download is larger than announced; it was stopped.";
    QTest::newRow("stalled manifest") << 5 << "The update store did not answer in time.";
    QTest::newRow("stalled archive") << 6 << "The update server did not answer in time.";
    QTest::newRow("manifest a byte at a time") << 7 << "The update store did not answer in time.";
    QTest::newRow("archive a byte at a time") << 8 << "The update server did not answer in time.";
    // Signed with the manifest key only: a tar that begins like a zip, whose Info.plist is a FIFO
    // that would hold the first read of it for ever.
    QTest::newRow("tar with a FIFO Info.plist") << 9 << "The update could not be unpacked: not a zip archive";
  }
  // Sets up one bad store, runs the updater against it as far as it will go, then checks the
  // message and that nothing was installed, quit or handed over.
  void hostileStoresChangeNothing() {
    QFETCH(int, scenario);
    QFETCH(QString, error);
    Rig rig;
    ServedStore served(rig.store);
    LocalHttpsStore hostile(kPkiDir);
    // The hostile server's paths are registered before start, which returns the base URL they are
    // reached under.
    hostile.get("/endless", hostile.endless());
    hostile.get("/stall", hostile.stallAfterHeaders());
    hostile.get("/drip", hostile.drip(kDripEvery));
    const QString hostileBase = hostile.start();
    const QString zipUrl = served.base() + QStringLiteral("/norvale-11.zip");
    QString manifestUrl = served.base() + QStringLiteral("/manifest.json");
    // Covers the whole Applications folder, so a started-11 note would count as a change too:
    // equality at the end also shows that build 11 never ran from there.
    const QMap<QString, QByteArray> before = snapshot(rig.dir.path() + QStringLiteral("/Applications"));

    switch (scenario) {
    case 0: {
      rig.publish(QStringLiteral("manifest.json"), 5, zipUrl);
      QByteArray zip = readFile(rig.store + QStringLiteral("/norvale-11.zip"));
      // Flips one bit in the middle after the manifest was signed. The size stays as announced, so
      // the checksum is what gives the change away.
      zip[zip.size() / 2] = char(zip[zip.size() / 2] ^ 0x01);
      writeFile(rig.store + QStringLiteral("/norvale-11.zip"), zip);
      break;
    }
    case 1:
      // Both manifests carry a valid signature and differ in their sequence number, 5 against 4,
      // so only the order in which they are seen can refuse the second.
      rig.publish(QStringLiteral("manifest.json"), 5, zipUrl);
      rig.publish(QStringLiteral("old.json"), 4, zipUrl);
      break;
    case 2: {
      const release::SigningKey stranger = release::SigningKey::generate();
      // signedManifest still names the key id apps-1, so the manifest claims a known key and fails
      // on the signature itself.
      rig.publish(QStringLiteral("manifest.json"), 5, zipUrl, &stranger);
      break;
    }
    case 3:
      manifestUrl = hostileBase + QStringLiteral("/endless");
      break;
    case 4:
      // The signed size is that of the real archive, which the endless body soon exceeds.
      rig.publish(QStringLiteral("manifest.json"), 5, hostileBase + QStringLiteral("/endless"));
      break;
    case 5:
      manifestUrl = hostileBase + QStringLiteral("/stall");
      break;
    case 6:
      rig.publish(QStringLiteral("manifest.json"), 5, hostileBase + QStringLiteral("/stall"));
      break;
    case 7:
      manifestUrl = hostileBase + QStringLiteral("/drip");
      break;
    case 8:
      rig.publish(QStringLiteral("manifest.json"), 5, hostileBase + QStringLiteral("/drip"));
      break;
    case 9: {
      const QString hostileApp = rig.dir.path() + QStringLiteral("/hostile/Norvale.app");
      makeApp(hostileApp, 11);
      const QString plist = hostileApp + QStringLiteral("/Contents/Info.plist");
      // The regular plist has to go first, as mkfifo fails on a name that exists.
      QVERIFY(QFile::remove(plist));
      QCOMPARE(::mkfifo(QFile::encodeName(plist).constData(), 0644), 0);
      // A ustar archive starts with the name of its first member. With this file listed before the
      // bundle, the tar's first four bytes are the signature of a zip entry.
      const QString lure = QStringLiteral("PK\x03\x04");
      writeFile(rig.dir.path() + QStringLiteral("/hostile/") + lure, "not a zip");
      QCOMPARE(QProcess::execute(QStringLiteral("/usr/bin/bsdtar"),
                                 {QStringLiteral("-cf"), rig.store + QStringLiteral("/norvale-11.zip"),
                                  QStringLiteral("--format"), QStringLiteral("ustar"), QStringLiteral("-C"),
                                  rig.dir.path() + QStringLiteral("/hostile"), lure,
                                  QStringLiteral("Norvale.app")}),
               0);
      // Published after the archive was replaced, so size and checksum match the tar and the
      // refusal has to come from unpacking.
      rig.publish(QStringLiteral("manifest.json"), 5, zipUrl);
      break;
    }
    }
    const HttpLimits limits = scenario == 5 || scenario == 6   ? kStallLimits
                              : scenario == 7 || scenario == 8 ? kDripLimits
                                                               : kAppManifestLimits;
    Updater &updater = rig.makeUpdater(manifestUrl, limits, scenario >= 5 ? limits : kAppDownloadLimits);
    // In the replay row this first check accepts number 5, which is what makes 4 too old in the
    // second check.
    await(updater.checkNow());
    if (scenario == 1) {
      // The store now answers with the older manifest it once replaced.
      QVERIFY(QFile::remove(rig.store + QStringLiteral("/manifest.json")));
      // QFile::rename does not overwrite, hence the removal just before.
      QVERIFY(QFile::rename(rig.store + QStringLiteral("/old.json"),
                            rig.store + QStringLiteral("/manifest.json")));
      await(updater.checkNow());
    }
    // Rows refused at the manifest already have their error here; the archive rows (0, 4, 6, 8 and
    // 9) pass the check and fail during the install.
    if (!updater.error()) {
      await(updater.installNow());
    }
    QCOMPARE(updater.error(), std::optional<QString>(error));
    QCOMPARE(updater.phase(), UpdatePhase::idle);
    // Still running means the updater never called its quit function.
    QCOMPARE(rig.app.state(), QProcess::Running);
    QCOMPARE(snapshot(rig.dir.path() + QStringLiteral("/Applications")), before);
    // No helper script in the update folder means the refusal came before the hand-off.
    QVERIFY(!QFileInfo::exists(rig.updateDir + QStringLiteral("/helper.sh")));
  }
};

// No display is needed, but the core application this creates supplies the event loop that the
// requests and processes depend on.
QTEST_GUILESS_MAIN(UpdateStoreTest)
#include "update_store_test.moc"
