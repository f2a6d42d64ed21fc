#include "desk/state/desk_store.h"
#include "desk/state/watch_controller.h"
#include "desk/state/workspace.h"

#include "event_loop.h"
#include "fake_clock.h"
#include "fake_desk_api.h"
#include "task_helpers.h"
#include "ticket_fixtures.h"

#include <QSignalSpy>
#include <QTest>

using namespace norvale;
using namespace morvel::care::v1;
using namespace std::chrono_literals;
using norvale::test::collect;
using norvale::test::drainEvents;
using norvale::test::FakeClock;
using norvale::test::FakeDeskApi;
using norvale::test::makeTicket;

Q_DECLARE_METATYPE(norvale::WatchStatus)

namespace {

std::vector<long long> inMilliseconds(const std::vector<Clock::Duration> &delays) {
  std::vector<long long> result;
  for (const Clock::Duration delay : delays) {
    result.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(delay).count());
  }
  return result;
}

} // namespace

class WatchControllerTest : public QObject {
  Q_OBJECT

  std::shared_ptr<FakeDeskApi> api;
  std::shared_ptr<FakeClock> clock;
  std::unique_ptr<WatchController> watcher;
  // What the watch asked of the store and the session, in order: "resync", "ticket:<id>", "expired".
  QStringList calls;

  // Fails the current connection and runs the wait that follows; returns the wait.
  Clock::Duration failAndWait(int code = 14) {
    api->lastWatch()->fail(ApiError(code, "lost"));
    drainEvents();
    const std::optional<Clock::Duration> wait = clock->nextTimerIn();
    if (!wait) {
      return Clock::Duration::zero();
    }
    clock->advance(*wait);
    drainEvents();
    return *wait;
  }

private Q_SLOTS:
  void init() {
    api = std::make_shared<FakeDeskApi>();
    clock = std::make_shared<FakeClock>();
    calls.clear();
    watcher = std::make_unique<WatchController>(
        api, [this] { calls << "resync"; },
        [this](const Ticket &ticket) { calls << "ticket:" + QString::fromStdString(ticket.id()); },
        [this] { calls << "expired"; }, clock);
  }
  void cleanup() {
    watcher.reset();
    drainEvents();
  }

  void startsStoppedAndStartsOneLoop() {
    QCOMPARE(watcher->status(), WatchStatus::stopped);
    QVERIFY(!watcher->paused());
    QCOMPARE(api->watchCount(), 0);
    watcher->start();
    watcher->start();
    drainEvents();
    QCOMPARE(api->watchCount(), 1);
    QCOMPARE(watcher->status(), WatchStatus::connecting);
  }

  void theFirstEventOfEveryConnectionReloads() {
    QSignalSpy status(watcher.get(), &WatchController::statusChanged);
    watcher->start();
    drainEvents();
    api->lastWatch()->pushTicket(makeTicket("A"));
    drainEvents();
    QCOMPARE(calls, (QStringList{"resync", "ticket:A"}));
    QCOMPARE(watcher->status(), WatchStatus::live);

    api->lastWatch()->pushTicket(makeTicket("B"));
    api->lastWatch()->pushResync();
    api->lastWatch()->pushTicket(makeTicket("C"));
    drainEvents();
    QCOMPARE(calls, (QStringList{"resync", "ticket:A", "ticket:B", "resync", "ticket:C"}));
    // connecting, live: repeated values notify no one.
    QCOMPARE(status.size(), 2);

    calls.clear();
    failAndWait();
    QCOMPARE(api->watchCount(), 2);
    api->lastWatch()->pushTicket(makeTicket("D"));
    drainEvents();
    QCOMPARE(calls, (QStringList{"resync", "ticket:D"}));
  }

  void waitsGrowThenStayAtThirtySeconds() {
    watcher->start();
    drainEvents();
    std::vector<Clock::Duration> waits;
    for (int i = 0; i < 7; ++i) {
      // A normal end counts like a failure, and so does a watch that cannot even be opened.
      if (i == 2) {
        api->lastWatch()->end();
        drainEvents();
        QCOMPARE(watcher->status(), WatchStatus::reconnecting);
        QVERIFY(watcher->paused());
        api->failNextWatch(ApiError(14, "Cannot reach the server (refused)."));
        const Clock::Duration wait = *clock->nextTimerIn();
        clock->advance(wait);
        drainEvents();
        waits.push_back(wait);
        continue;
      }
      if (i == 3) {
        // The watch that failed at once is already waiting.
        const Clock::Duration wait = *clock->nextTimerIn();
        clock->advance(wait);
        drainEvents();
        waits.push_back(wait);
        continue;
      }
      waits.push_back(failAndWait());
    }
    QCOMPARE(inMilliseconds(waits), (std::vector<long long>{1000, 2000, 4000, 8000, 15000, 30000, 30000}));
    QCOMPARE(api->watchCount(), 8);
    QCOMPARE(inMilliseconds(watcher->delays()),
             (std::vector<long long>{1000, 2000, 4000, 8000, 15000, 30000}));
  }

  void theNextAttemptStartsRightAfterItsWait() {
    watcher->start();
    drainEvents();
    failAndWait();
    api->lastWatch()->fail(ApiError(14, "lost"));
    drainEvents();
    clock->advance(2s - 1us);
    drainEvents();
    QCOMPARE(api->watchCount(), 2);
    clock->advance(1us);
    drainEvents();
    QCOMPARE(api->watchCount(), 3);
  }

  void aStableConnectionStartsTheWaitsOver_data() {
    QTest::addColumn<qint64>("openForMs");
    QTest::addColumn<long long>("nextWaitMs");
    QTest::newRow("30 s") << qint64(30'000) << 1000LL;
    QTest::newRow("29.9 s") << qint64(29'900) << 4000LL;
  }
  void aStableConnectionStartsTheWaitsOver() {
    QFETCH(qint64, openForMs);
    QFETCH(long long, nextWaitMs);
    watcher->start();
    drainEvents();
    failAndWait();
    failAndWait();
    api->lastWatch()->pushResync();
    drainEvents();
    clock->advance(std::chrono::milliseconds(openForMs));
    QCOMPARE(inMilliseconds({failAndWait()}), std::vector<long long>{nextWaitMs});
  }

  void unauthenticatedEndsTheWatchForGood() {
    QSignalSpy paused(watcher.get(), &WatchController::pausedChanged);
    watcher->start();
    drainEvents();
    api->lastWatch()->pushResync();
    drainEvents();
    api->lastWatch()->fail(ApiError(16, "Session expired."));
    drainEvents();
    QCOMPARE(calls, (QStringList{"resync", "expired"}));
    QCOMPARE(watcher->status(), WatchStatus::stopped);
    QVERIFY(watcher->paused());
    QCOMPARE(paused.size(), 1);
    QCOMPARE(clock->pendingTimers(), 0);
    clock->advance(10min);
    drainEvents();
    QCOMPARE(api->watchCount(), 1);
    QCOMPARE(calls.count("expired"), 1);
  }

  // An event still read while stopping goes to the store but does not make the desk look live.
  void anEventWhileStoppingLeavesTheStatus() {
    watcher->start();
    drainEvents();
    failAndWait();
    QVERIFY(watcher->paused());
    QSignalSpy status(watcher.get(), &WatchController::statusChanged);
    DeskEvent event;
    *event.mutable_ticket() = makeTicket("LATE");
    api->lastWatch()->pushUncancellable(event);

    auto stopped = collect(watcher->stop());
    drainEvents();

    QVERIFY(*stopped);
    QCOMPARE(calls, (QStringList{"resync", "ticket:LATE"}));
    QCOMPARE(status.size(), 1);
    QCOMPARE(status.at(0).at(0).value<WatchStatus>(), WatchStatus::stopped);
    QVERIFY(watcher->paused());
  }

  // A loop that breaks off on something unforeseen must not leave the desk looking live.
  void aLoopThatBreaksOffShowsAsStopped() {
    struct BrokenClock : FakeClock {
      std::unique_ptr<ClockTimer> startTimer(Duration, std::function<void()>) override {
        throw std::runtime_error("no timers left");
      }
    };
    watcher =
        std::make_unique<WatchController>(api, nullptr, nullptr, nullptr, std::make_shared<BrokenClock>());
    watcher->start();
    drainEvents();
    api->lastWatch()->pushResync();
    drainEvents();
    QCOMPARE(watcher->status(), WatchStatus::live);

    QTest::ignoreMessage(QtWarningMsg, "The live watch failed: no timers left");
    api->lastWatch()->fail(ApiError(14, "lost"));
    drainEvents();
    QCOMPARE(watcher->status(), WatchStatus::stopped);
    QVERIFY(watcher->paused());
    // It can be started again.
    watcher->start();
    drainEvents();
    QCOMPARE(api->watchCount(), 2);
  }

  void stopDuringAWaitEndsAtOnce() {
    watcher->start();
    drainEvents();
    api->lastWatch()->fail(ApiError(14, "lost"));
    drainEvents();
    QCOMPARE(clock->pendingTimers(), 1);

    auto stopped = collect(watcher->stop());
    drainEvents();
    QVERIFY(*stopped);
    QCOMPARE(watcher->status(), WatchStatus::stopped);
    QCOMPARE(clock->pendingTimers(), 0);
    clock->advance(10min);
    drainEvents();
    QCOMPARE(api->watchCount(), 1);
  }

  void stopCancelsTheOpenStream() {
    watcher->start();
    drainEvents();
    api->lastWatch()->pushResync();
    drainEvents();
    QSignalSpy paused(watcher.get(), &WatchController::pausedChanged);
    auto stopped = collect(watcher->stop());
    QVERIFY(api->lastWatch()->isCancelled());
    drainEvents();
    QVERIFY(*stopped);
    QCOMPARE(watcher->status(), WatchStatus::stopped);
    QCOMPARE(paused.size(), 0);
    clock->advance(10min);
    drainEvents();
    QCOMPARE(api->watchCount(), 1);

    // A stopped controller can be started again.
    watcher->start();
    drainEvents();
    QCOMPARE(api->watchCount(), 2);
  }

  void pausedUntilTheFirstEventAfterAReconnection() {
    QSignalSpy status(watcher.get(), &WatchController::statusChanged);
    QSignalSpy paused(watcher.get(), &WatchController::pausedChanged);
    watcher->start();
    drainEvents();
    api->lastWatch()->pushResync();
    drainEvents();
    QVERIFY(!watcher->paused());

    failAndWait();
    QCOMPARE(api->watchCount(), 2);
    QCOMPARE(watcher->status(), WatchStatus::reconnecting);
    QVERIFY(watcher->paused());
    failAndWait();
    QCOMPARE(watcher->status(), WatchStatus::reconnecting);

    calls.clear();
    api->lastWatch()->pushTicket(makeTicket("A"));
    drainEvents();
    QCOMPARE(watcher->status(), WatchStatus::live);
    QVERIFY(!watcher->paused());
    QCOMPARE(calls, (QStringList{"resync", "ticket:A"}));
    QCOMPARE(status.size(), 4); // connecting, live, reconnecting, live
    QCOMPARE(paused.size(), 2); // true, false
    QCOMPARE(paused.last().first().toBool(), false);
  }

  void disposeStopsAndSilences() {
    QSignalSpy status(watcher.get(), &WatchController::statusChanged);
    watcher->start();
    drainEvents();
    watcher->dispose();
    drainEvents();
    QVERIFY(api->lastWatch()->isCancelled());
    QCOMPARE(status.size(), 1); // connecting only
    clock->advance(10min);
    drainEvents();
    QCOMPARE(api->watchCount(), 1);
  }

  void droppingARunningControllerLetsTheLoopGo() {
    watcher->start();
    drainEvents();
    const std::weak_ptr<FakeDeskApi> weakApi = api;
    const auto stream = api->lastWatch();
    watcher.reset();
    drainEvents();
    QVERIFY(stream->isCancelled());
    // The loop held the api while it ran; it has let go.
    api.reset();
    QVERIFY(weakApi.expired());
  }

  void workspaceDisposesInOrder() {
    watcher.reset();
    int expired = 0;
    auto workspace = std::make_unique<Workspace>(
        api, DeskUser{"ana", {"dispatcher"}, true}, [&] { ++expired; }, clock);
    QCOMPARE(workspace->user().username, QStringLiteral("ana"));
    workspace->start();
    drainEvents();
    api->lastWatch()->pushTicket(makeTicket("A"));
    drainEvents();
    // The first event made the store load.
    QVERIFY(api->pending("listGroups"));
    QCOMPARE(workspace->store()->tickets().size(), size_t(1));

    QStringList order;
    QObject::connect(workspace->watcher(), &WatchController::statusChanged, this, [&](WatchStatus value) {
      if (value == WatchStatus::stopped) {
        order << "watch stopped";
      }
    });
    api->onClose = [&] {
      order << "api closed";
      QVERIFY(workspace->store()->disposed());
      QVERIFY(api->lastWatch()->isCancelled());
    };
    QSignalSpy storeChanged(workspace->store(), &DeskStore::changed);
    auto disposed = collect(workspace->dispose());
    drainEvents();
    QVERIFY(*disposed);
    QCOMPARE(order, (QStringList{"watch stopped", "api closed"}));
    QCOMPARE(api->closeCount(), 1);

    // The reload started before is answered after the end: nothing happens.
    api->pending("listGroups")->reply(std::vector<Group>{});
    drainEvents();
    QVERIFY(!api->pending("listTickets"));
    QCOMPARE(storeChanged.size(), 0);
    workspace.reset();
    QCOMPARE(api->closeCount(), 1);
    QCOMPARE(expired, 0);
  }

  void workspaceDroppedWithoutDisposeStillCloses() {
    watcher.reset();
    auto workspace = std::make_unique<Workspace>(
        api, DeskUser{}, [] {}, clock);
    workspace->start();
    drainEvents();
    workspace.reset();
    drainEvents();
    QCOMPARE(api->closeCount(), 1);
    QVERIFY(api->lastWatch()->isCancelled());
  }
};

QTEST_GUILESS_MAIN(WatchControllerTest)
#include "watch_controller_test.moc"
