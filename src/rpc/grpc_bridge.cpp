#include "rpc/grpc_bridge.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>

namespace norvale {

void postToUiThread(std::function<void()> step) {
  if (QCoreApplication *app = QCoreApplication::instance()) {
    QMetaObject::invokeMethod(app, std::move(step), Qt::QueuedConnection);
  }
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
