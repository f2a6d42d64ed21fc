// The updater decides whether the app may keep running and when it replaces itself. These tests
// drive it through fakes of the store and the installer and pin what the user sees: which checks
// run, which words appear, and that a refused or failed check never changes the decision.

#include "fake_https_fetcher.h"
#include "fake_release_installer.h"
#include "task_helpers.h"
#include "test_identity.h"
#include "test_publisher.h"
#include "update/updater.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>
#include <vector>

using namespace norvale;
using nlohmann::json;

namespace {

// The scheme has to be https, because the updater turns down an http address before it asks the
// store, and then no fake answer would be reached.
const QUrl kManifestUrl(QStringLiteral("https://updates.norvale.test/manifest.json"));

using test::build10;

} // namespace

// Each test builds its own Rig, so a stored seq, a dismissal or a quit count from one test cannot
// leak into the next. The slots ending in _data fill the rows for the slot of the same name
// without that ending.
class UpdaterTest : public QObject {
  Q_OBJECT

  struct Rig {
    // Declared first, so it is destroyed last: the folder is removed only after the updater that
    // was given paths inside it is gone.
    QTemporaryDir dir;
    test::TestPublisher publisher;
    std::shared_ptr<test::FakeStore> store = std::make_shared<test::FakeStore>();
    std::shared_ptr<test::FakeReleaseInstaller::Log> installs =
        std::make_shared<test::FakeReleaseInstaller::Log>();
    // Raised by the quit callback, which holds the rig's address. A rig must therefore stay where
    // it was built.
    int quits = 0;
    // The installer factory has to be made before the updater exists, so it gets the address of
    // this pointer. The pointer is null until the constructor's last line fills it in.
    const Updater *raw = nullptr;
    std::unique_ptr<Updater> updater;

    // An empty executable means the default place inside the app bundle. A test passes its own
    // path to run the updater from outside a bundle.
    explicit Rig(QUrl manifestUrl = kManifestUrl, QString executable = {}) {
      const QString app = dir.path() + QStringLiteral("/Applications/Norvale.app");
      // Only the folders are created; no file is put at the executable's path.
      QDir().mkpath(app + QStringLiteral("/Contents/MacOS"));
      if (executable.isEmpty()) {
        executable = app + QStringLiteral("/Contents/MacOS/Norvale");
      }
      // The running build is 10, so the tests offer 11, 12 or 13 as newer. The trusted keys are
      // those of this rig's publisher, so a manifest from another TestPublisher fails the
      // signature check.
      Updater::Settings settings{
          build10(),  manifestUrl, dir.path() + QStringLiteral("/update"), publisher.trustedKeys(),
          executable, 4242};
      // The log is shared with every installer the factory makes, so a test can still read it once
      // the installer is gone.
      Updater::Services services{
          store, [this] { return std::make_unique<test::FakeReleaseInstaller>(installs, &raw); },
          [this] { ++quits; }};
      updater = std::make_unique<Updater>(std::move(settings), std::move(services));
      raw = updater.get();
    }

    QString appPath() const { return dir.path() + QStringLiteral("/Applications/Norvale.app"); }
    // Sets what the store answers but starts no check. The first number orders manifests in time,
    // the second is the build on offer, and tests vary them separately.
    void offer(qint64 seq, qint64 build) {
      store->answerManifest(publisher.manifest(seq, test::TestPublisher::entry(build)));
    }
    // True is a check the user asked for, false the one at launch. They differ in what they
    // report: an asked-for check also tells of failures and of finding nothing new.
    void check(bool interactive) {
      test::await(interactive ? updater->checkNow() : updater->checkAtLaunch());
    }
  };

private Q_SLOTS:
  void failedInteractiveChecksSayWhy_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("error");
    QTest::newRow("status") << 0 << "The update store answered 404.";
    QTest::newRow("time limit") << 1 << "The update store did not answer in time.";
    QTest::newRow("network") << 2 << "Cannot reach the update store (Connection refused).";
    QTest::newRow("tls") << 3 << "The update store could not be trusted (The certificate is self-signed).";
    QTest::newRow("other") << 4 << "Cannot check for updates: Protocol \"ftp\" is unknown";
    QTest::newRow("one byte over 1 MiB") << 5 << "The update manifest is too large.";
    QTest::newRow("exactly 1 MiB is read") << 6 << "The update manifest is not valid JSON.";
    QTest::newRow("signed by another key")
        << 7 << "The update manifest signature is wrong; it was not trusted.";
  }
  void failedInteractiveChecksSayWhy() {
    QFETCH(int, answer);
    QFETCH(QString, error);
    Rig rig;
    // Two of these make 1048576 bytes, exactly 1 MiB. Spaces hold no JSON value, so a body that
    // passes the size limit still fails in the parser, with a different message.
    const QByteArray halfMiB(512 * 1024, ' ');
    // Has keys of its own, which the rig's updater was not given.
    const test::TestPublisher stranger;
    switch (answer) {
    case 0:
      rig.store->fail(HttpFailure(HttpFailure::Kind::status, {}, 404));
      break;
    case 1:
      rig.store->fail(HttpFailure(HttpFailure::Kind::timeout, QStringLiteral("timed out")));
      break;
    case 2:
      rig.store->fail(HttpFailure(HttpFailure::Kind::network, QStringLiteral("Connection refused")));
      break;
    case 3:
      rig.store->fail(HttpFailure(HttpFailure::Kind::tls, QStringLiteral("The certificate is self-signed")));
      break;
    case 4:
      rig.store->fail(HttpFailure(HttpFailure::Kind::other, QStringLiteral("Protocol \"ftp\" is unknown")));
      break;
    case 5:
      // The first three chunks add up to 524288 + 524288 + 1 = 1048577 bytes, so the limit is
      // crossed by a single byte, with a further 1 MiB still to follow.
      rig.store->answer({{halfMiB, halfMiB, QByteArray(1, ' '), QByteArray(1 << 20, ' ')}, {}, nullptr});
      break;
    case 6:
      rig.store->answer({{halfMiB, halfMiB}, {}, nullptr});
      break;
    case 7:
      // Build 12 would be an offer if the signature were accepted, so a need of none below shows
      // that the content was not used.
      rig.store->answerManifest(stranger.manifest(1, test::TestPublisher::entry(12)));
      break;
    }
    rig.check(true);
    QCOMPARE(rig.updater->error(), std::optional<QString>(error));
    QCOMPARE(rig.updater->phase(), UpdatePhase::idle);
    QCOMPARE(rig.updater->decision().need, UpdateNeed::none);
  }

  void aNonHttpsManifestAddressIsRefusedWithoutAsking() {
    // Differs from the default address only in its scheme, so nothing else can cause the refusal.
    Rig rig(QUrl(QStringLiteral("http://updates.norvale.test/manifest.json")));
    rig.check(true);
    QCOMPARE(rig.updater->error(),
             std::optional<QString>(QStringLiteral("The update address is not a secure web address.")));
    // The fake lists the addresses it was asked for; an empty list shows that the refusal came
    // before any request.
    QVERIFY(rig.store->urls.empty());
  }

  void onlyAskedForChecksReportNothingNew() {
    Rig rig;
    // The store offers the build that is already running, so the check succeeds without finding an
    // update.
    rig.offer(1, 10);
    rig.check(false);
    QCOMPARE(rig.updater->info(), std::nullopt);
    rig.check(true);
    QCOMPARE(rig.updater->info(),
             std::optional<QString>(QStringLiteral("Norvale is up to date (Version 1.0.0 Beta (10)).")));
    rig.updater->clearInfoAndError();
    QCOMPARE(rig.updater->info(), std::nullopt);
  }

  void backgroundFailuresStaySilentUnlessTheAppIsBlocked() {
    Rig rig;
    rig.store->fail(HttpFailure(HttpFailure::Kind::network, QStringLiteral("Connection refused")));
    rig.check(false);
    QCOMPARE(rig.updater->error(), std::nullopt);

    // The second value is the server's minimum build. The running 10 is below 11, so the app is
    // blocked, and noteSignals starts a check by itself. The store still fails, and this time the
    // error has to be shown.
    rig.updater->noteSignals(ServerSignals{std::nullopt, 11, std::nullopt});
    QCOMPARE(rig.updater->decision().need, UpdateNeed::mandatory);
    // Nothing here holds the task that noteSignals started, so the test runs the event loop until
    // the phase is idle again.
    QTRY_COMPARE(rig.updater->phase(), UpdatePhase::idle);
    QCOMPARE(rig.updater->error(),
             std::optional<QString>(QStringLiteral("Cannot reach the update store (Connection refused).")));
  }

  void anOlderManifestIsRefusedAndTheDecisionStays() {
    Rig rig;
    rig.offer(42, 12);
    rig.check(false);
    QCOMPARE(rig.updater->decision().release->build, 12);

    // Signed correctly, but its seq 41 is below the stored 42. Had it been accepted, build 10
    // would have replaced the offer of 12.
    rig.offer(41, 10);
    rig.check(false);
    QCOMPARE(rig.updater->decision().release->build, 12);
    rig.check(true);
    QCOMPARE(rig.updater->error(),
             std::optional<QString>(QStringLiteral(
                 "The update manifest is older than one already seen (41 < 42); it was refused.")));
    QCOMPARE(rig.updater->decision().release->build, 12);

    // The same seq again is fine; an entry that cannot be read does not raise the stored seq.
    json broken = test::TestPublisher::entry(13);
    // The manifest is signed after this change, so its signature is right and only the entry is
    // unreadable.
    broken["latest"].erase("zip_url");
    rig.store->answerManifest(rig.publisher.manifest(50, broken));
    rig.check(true);
    QVERIFY(rig.updater->error().has_value());
    // If the broken manifest had stored its seq, 42 would now be refused as older than 50.
    rig.offer(42, 13);
    rig.check(true);
    QCOMPARE(rig.updater->error(), std::nullopt);
    QCOMPARE(rig.updater->decision().release->build, 13);
  }

  void aCheckThatMeetsARunningOneIsDropped() {
    Rig rig;
    // Holds the store's answer back until it is opened, which keeps the first check running while
    // the second is tried.
    auto gate = std::make_shared<test::Gate>();
    rig.store->answer({{rig.publisher.manifest(1, test::TestPublisher::entry(10))}, {}, gate});
    // Collect starts the task without waiting for it, whereas await would never return with the
    // gate still closed.
    auto background = test::collect(rig.updater->checkAtLaunch());
    QCOMPARE(rig.updater->phase(), UpdatePhase::checking);
    rig.check(true);
    QCOMPARE(rig.store->urls.size(), std::size_t(1));
    gate->open();
    QTRY_VERIFY(*background);
    // Build 10 is nothing new, which an asked-for check would have reported. The silence shows
    // that the dropped check did not turn the background one into an interactive one.
    QCOMPARE(rig.updater->info(), std::nullopt);
    QCOMPARE(rig.updater->error(), std::nullopt);
  }

  void laterHidesTheOfferUntilAskedOrNewer() {
    Rig rig;
    rig.offer(1, 12);
    rig.check(false);
    QCOMPARE(rig.updater->decision().need, UpdateNeed::optional);
    rig.updater->later();
    QVERIFY(rig.updater->dismissed());
    // The same build found in the background must not bring back an offer the user has put off; an
    // asked-for check does.
    rig.check(false);
    QVERIFY(rig.updater->dismissed());
    rig.check(true);
    QVERIFY(!rig.updater->dismissed());

    rig.updater->later();
    // The dismissal belongs to build 12, so build 13 shows the offer again even in a background
    // check.
    rig.offer(2, 13);
    rig.check(false);
    QVERIFY(!rig.updater->dismissed());
  }

  void signalsStartOneCheckPerBuild() {
    Rig rig;
    rig.offer(1, 12);
    // Each pair is the latest build the server names and the total of store requests after it. The
    // first 12 starts a check, the second does not, 10 is the running build, and 13 is new again,
    // which makes two.
    const std::vector<std::pair<std::optional<int>, std::size_t>> steps = {
        {12, 1}, {12, 1}, {10, 1}, {13, 2}};
    for (const auto &[latest, checks] : steps) {
      rig.updater->noteSignals(ServerSignals{latest, std::nullopt, std::nullopt});
      QTRY_COMPARE(rig.updater->phase(), UpdatePhase::idle);
      QCOMPARE(rig.store->urls.size(), checks);
    }
    QCOMPARE(rig.updater->decision().need, UpdateNeed::optional);
  }

  void aServerMinimumBlocksAtOnceAndLooksForTheRelease() {
    Rig rig;
    rig.offer(1, 11);
    int notified = 0;
    connect(rig.updater.get(), &Updater::changed, this, [&] {
      // Only the first notification is examined: the block must be visible before the store has
      // answered, so there is no release yet.
      if (notified++ == 0) {
        QCOMPARE(rig.updater->decision().need, UpdateNeed::mandatory);
        QVERIFY(!rig.updater->decision().release);
      }
    });
    rig.updater->noteSignals(ServerSignals{std::nullopt, 11, std::nullopt});
    // Tested before the event loop runs again, so the first notification must come from within
    // noteSignals. It also proves that the comparisons in the handler ran.
    QVERIFY(notified > 0);
    QTRY_COMPARE(rig.updater->phase(), UpdatePhase::idle);
    QCOMPARE(rig.store->urls.size(), std::size_t(1));
    QCOMPARE(rig.updater->decision().need, UpdateNeed::mandatory);
    QCOMPARE(rig.updater->decision().release->build, 11);
    // A repeated hint neither notifies nor checks again.
    notified = 0;
    rig.updater->noteSignals(ServerSignals{std::nullopt, 11, std::nullopt});
    QCOMPARE(notified, 0);
    QCOMPARE(rig.store->urls.size(), std::size_t(1));
  }

  void installNowRunsThePhasesAndQuits() {
    Rig rig;
    rig.offer(1, 12);
    rig.check(false);
    std::vector<UpdatePhase> phases;
    // Connected after the check, so the checking phase is not recorded. Repeats are dropped
    // because changed is also emitted for progress within a phase.
    connect(rig.updater.get(), &Updater::changed, this, [&] {
      if (phases.empty() || phases.back() != rig.updater->phase()) {
        phases.push_back(rig.updater->phase());
      }
    });
    test::await(rig.updater->installNow());
    const std::vector<QString> steps{"download", "unpack", "check", "handOff"};
    QCOMPARE(rig.installs->steps, steps);
    const std::vector<UpdatePhase> expected{UpdatePhase::downloading, UpdatePhase::verifying,
                                            UpdatePhase::installing};
    // The list ends with installing: after a successful hand-off the updater quits the app and
    // does not go back to idle.
    QCOMPARE(phases, expected);
    // The archive of the test entry is 3 bytes long.
    const std::vector<std::optional<double>> progress{1.0 / 3.0, 1.0, std::nullopt};
    QCOMPARE(rig.installs->progressSeen, progress);
    QCOMPARE(rig.installs->appPath, rig.appPath());
    QCOMPARE(rig.quits, 1);
  }

  // A fast download must not rebuild the screens for every chunk; the end is always shown.
  void progressIsShownAtMostTenTimesASecond() {
    Rig rig;
    rig.offer(1, 12);
    rig.check(false);
    // With a notification for every chunk, about 2000 would be counted below.
    rig.installs->chunks = 2000;
    int shown = 0;
    double last = 0;
    connect(rig.updater.get(), &Updater::changed, this, [&] {
      if (rig.updater->phase() == UpdatePhase::downloading && rig.updater->progress()) {
        ++shown;
        last = *rig.updater->progress();
      }
    });
    test::await(rig.updater->installNow());
    QCOMPARE(rig.installs->steps.size(), std::size_t(4));
    // At ten a second, 100 would take about ten seconds of downloading, so the bound leaves room
    // for a slow machine.
    QVERIFY2(shown < 100, qPrintable(QString::number(shown)));
    // The final value must get through even when it comes right after another one.
    QCOMPARE(last, 1.0);
  }

  // What the start found of the last update reaches the person after the launch check, which
  // would otherwise clear it.
  void theLastUpdateIsReportedAfterTheLaunchCheck() {
    Rig rig;
    rig.offer(1, 12);
    const QString notCompleted =
        QStringLiteral("The last update could not be completed; Norvale 1.0.0 (10) is still installed.");
    rig.updater->reportLastSwap(notCompleted, std::nullopt);
    rig.check(false);
    QCOMPARE(rig.updater->error(), std::optional<QString>(notCompleted));
    QCOMPARE(rig.updater->decision().need, UpdateNeed::optional);
    rig.check(false);
    QCOMPARE(rig.updater->error(), std::nullopt); // once
  }

  void aFailedInstallationKeepsTheOffer_data() {
    QTest::addColumn<QString>("failAt");
    QTest::addColumn<bool>("other");
    QTest::addColumn<QString>("error");
    QTest::newRow("download") << "download" << false << "The download is incomplete (1 of 2 bytes).";
    // A failure of the other kind is shown with "The update failed: " before its text, while the
    // first row's message appears as it is.
    QTest::newRow("check, other failure") << "check" << true << "The update failed: disk full";
  }
  void aFailedInstallationKeepsTheOffer() {
    QFETCH(QString, failAt);
    QFETCH(bool, other);
    QFETCH(QString, error);
    Rig rig;
    rig.offer(1, 12);
    rig.check(false);
    rig.installs->failAt = failAt;
    rig.installs->failWithOther = other;
    test::await(rig.updater->installNow());
    // Back at idle with the release kept and no quit, so the user can try the installation again.
    QCOMPARE(rig.updater->phase(), UpdatePhase::idle);
    QCOMPARE(rig.updater->error(), std::optional<QString>(error));
    QCOMPARE(rig.updater->progress(), std::nullopt);
    QCOMPARE(rig.updater->decision().release->build, 12);
    QCOMPARE(rig.quits, 0);
  }

  void installNowRefusesWithoutAReleaseOrAPlace() {
    // No check has run here, so the updater knows of no release.
    Rig nothing;
    test::await(nothing.updater->installNow());
    QCOMPARE(nothing.updater->error(), std::optional<QString>(QStringLiteral(
                                           "There is no newer version in the update store to install.")));

    // The path has no .app folder in it. A release is on offer this time, so the location is the
    // only reason left to refuse.
    Rig loose(kManifestUrl, QStringLiteral("/opt/norvale/bin/Norvale"));
    loose.offer(1, 12);
    loose.check(false);
    test::await(loose.updater->installNow());
    const QString notInBundle =
        QStringLiteral("This copy of Norvale is not running from an app bundle, so it cannot update itself.");
    QCOMPARE(loose.updater->error(), std::optional<QString>(notInBundle));
    QCOMPARE(loose.updater->locationProblem(), std::optional<QString>(notInBundle));
    // The refusal comes before the download, not at the hand-off.
    QVERIFY(loose.installs->steps.empty());
  }
};

// Runs the tests with an event loop but no display. The include after it is needed because a class
// with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(UpdaterTest)
#include "updater_test.moc"
