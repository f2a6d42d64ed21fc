// Cancelling the watch in the middle of a busy stream, over and over: nothing is left behind (run
// under AddressSanitizer in CI) and nothing reaches a consumer after it is gone.
#include "channel_test_support.h"

#include "event_loop.h"
#include "patience.h"
#include "rpc/grpc_bridge.h"

#include <QPointer>
#include <QTest>

#include <memory>

using namespace norvale;
using namespace norvale::test;
using morvel::care::v1::DeskEvent;

namespace {

constexpr int kRounds = 60;

struct ConsumerLog {
  int events = 0;
  int resumedAfterDeath = 0;
  std::vector<int> errors;
};

// Owns its stream and reads it in a detached loop, as the live watch does.
class Consumer : public QObject {
public:
  Consumer(std::unique_ptr<DeskEventStream> stream, std::shared_ptr<ConsumerLog> log)
      : stream_(std::move(stream)), log_(std::move(log)) {}

  void start() { loop(); }

private:
  QCoro::Task<void> loop() {
    QPointer<Consumer> self(this);
    std::shared_ptr<ConsumerLog> log = log_;
    while (true) {
      std::optional<DeskEvent> event;
      try {
        event = co_await stream_->next();
      } catch (const ApiError &error) {
        log->errors.push_back(error.code());
        co_return;
      }
      if (!self) {
        ++log->resumedAfterDeath;
        co_return;
      }
      if (!event) {
        co_return;
      }
      ++log->events;
    }
  }

  std::unique_ptr<DeskEventStream> stream_;
  std::shared_ptr<ConsumerLog> log_;
};

int codeOf(QCoro::Task<std::optional<DeskEvent>> next) {
  try {
    await(std::move(next));
  } catch (const ApiError &error) {
    return error.code();
  }
  return 0;
}

} // namespace

class WatchCancelTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TestDeskServer> server;
  std::shared_ptr<GrpcDeskApi> desk;

private Q_SLOTS:
  void init() {
    server = std::make_unique<TestDeskServer>(pkiFile("desk.crt"), pkiFile("desk.key"));
    server->setScript({.watchPause = std::chrono::milliseconds(1), .watchEndless = true});
    desk = std::make_shared<GrpcDeskApi>(pkiCa(), deskAt(server->port()), [] {});
    desk->setToken(QStringLiteral("tok"));
  }
  void cleanup() {
    desk.reset();
    server.reset();
  }

  void cancelMidStreamManyTimes() {
    for (int round = 0; round < kRounds; ++round) {
      std::unique_ptr<DeskEventStream> watch = desk->watch();
      for (int taken = 0; taken <= round % 3; ++taken) {
        QVERIFY(await(watch->next()).has_value());
      }
      switch (round % 3) {
      case 0: // cancel between reads
        watch->cancel();
        QCOMPARE(codeOf(watch->next()), 1);
        break;
      case 1: { // cancel while a read waits
        QCoro::Task<std::optional<DeskEvent>> waiting = watch->next();
        const bool answered = waiting.isReady();
        watch->cancel();
        watch->cancel();
        if (!answered) {
          QCOMPARE(codeOf(std::move(waiting)), 1);
        }
        QCOMPARE(codeOf(watch->next()), 1);
        break;
      }
      default: { // destroy the stream while a read waits
        QCoro::Task<std::optional<DeskEvent>> waiting = watch->next();
        const bool answered = waiting.isReady();
        watch.reset();
        if (!answered) {
          QCOMPARE(codeOf(std::move(waiting)), 1);
        }
        break;
      }
      }
    }
    // Every reader reached its "done" step on this thread and was freed there.
    QTRY_COMPARE_WITH_TIMEOUT(liveStreamReaders(), 0, kPatienceMs);
    QTRY_COMPARE_WITH_TIMEOUT(server->watchesOpen(), 0, kPatienceMs);
  }

  void nothingReachesAConsumerThatIsGone() {
    for (int round = 0; round < kRounds / 3; ++round) {
      auto log = std::make_shared<ConsumerLog>();
      auto *consumer = new Consumer(desk->watch(), log);
      consumer->start();
      QTRY_VERIFY_WITH_TIMEOUT(log->events > round % 4, kPatienceMs);
      delete consumer;
      // Once the reader has reached its "done" step, everything it had on its way has been handed
      // over: none of it may have reached the dead consumer's loop.
      QTRY_COMPARE_WITH_TIMEOUT(liveStreamReaders(), 0, kPatienceMs);
      drainEvents();
      QCOMPARE(log->errors, std::vector<int>{1});
      QCOMPARE(log->resumedAfterDeath, 0);
    }
  }

  void closingTheApiLeavesNoReaderBehind() {
    auto watch = desk->watch();
    QVERIFY(await(watch->next()).has_value());
    desk->close();
    desk.reset();
    watch.reset();
    QTRY_COMPARE_WITH_TIMEOUT(liveStreamReaders(), 0, kPatienceMs);
  }
};

QTEST_GUILESS_MAIN(WatchCancelTest)
#include "watch_cancel_test.moc"
