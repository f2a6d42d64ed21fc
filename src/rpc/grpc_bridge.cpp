/*
 * Carries results from gRPC's threads to the UI thread as queued steps and keeps two counts of
 * unfinished work. Those steps lower the counts, so settleCalls has to run an event loop for them
 * to reach zero.
 */
#include "rpc/grpc_bridge.h"

#include "rpc/rpc_log.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

#include <atomic>

namespace norvale {

void postToUiThread(std::function<void()> step) {
  QCoreApplication *app = QCoreApplication::instance();
  if (app == nullptr) {
    // Whoever waits for this step would wait forever; say so rather than lose it quietly.
    qCCritical(rpcLog) << "A result for the UI thread was dropped: there is no application object.";
    return;
  }
  // Queued even when called from the UI thread itself, so the step never runs inside its caller.
  QMetaObject::invokeMethod(app, std::move(step), Qt::QueuedConnection);
}

namespace {
std::atomic<int> streamReaders{0};
std::atomic<int> unaryCalls{0};

bool everyCallEnded() {
  return streamReaders.load() == 0 && unaryCalls.load() == 0;
}
} // namespace

int liveStreamReaders() {
  return streamReaders.load();
}

void countStreamReader(int delta) {
  streamReaders.fetch_add(delta);
}

void countUnaryCall(int delta) {
  unaryCalls.fetch_add(delta);
}

bool settleCalls(std::chrono::milliseconds patience) {
  if (everyCallEnded()) {
    return true;
  }
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, &loop, [&loop] {
    if (everyCallEnded()) {
      loop.quit();
    }
  });
  // Nothing signals that a count reached zero, so the loop looks again every 2 ms.
  check.start(std::chrono::milliseconds(2));
  QTimer::singleShot(patience, &loop, &QEventLoop::quit);
  loop.exec();
  if (!everyCallEnded()) {
    qCWarning(rpcLog) << "Calls still running at the end:" << unaryCalls.load() << "unary,"
                      << streamReaders.load() << "streams";
  }
  // Counted afresh, because the loop also quits when patience runs out.
  return everyCallEnded();
}

GrpcError toGrpcError(const grpc::Status &status) {
  return GrpcError(static_cast<int>(status.error_code()), status.error_message());
}

} // namespace norvale
