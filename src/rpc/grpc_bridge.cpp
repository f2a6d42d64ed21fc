#include "rpc/grpc_bridge.h"

#include "rpc/rpc_log.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>

namespace norvale {

void postToUiThread(std::function<void()> step) {
  QCoreApplication *app = QCoreApplication::instance();
  if (app == nullptr) {
    // Whoever waits for this step would wait forever; say so rather than lose it quietly.
    qCCritical(rpcLog) << "A result for the UI thread was dropped: there is no application object.";
    return;
  }
  QMetaObject::invokeMethod(app, std::move(step), Qt::QueuedConnection);
}

namespace {
std::atomic<int> streamReaders{0};
}

int liveStreamReaders() {
  return streamReaders.load();
}

void countStreamReader(int delta) {
  streamReaders.fetch_add(delta);
}

GrpcError toGrpcError(const grpc::Status &status) {
  return GrpcError(static_cast<int>(status.error_code()), status.error_message());
}

} // namespace norvale
