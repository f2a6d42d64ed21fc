/*
 * Queues steps onto the UI thread, dropping them when no application object exists, and turns a
 * gRPC status into a GrpcError.
 */
#include "identity/grpc_bridge.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace norvale {

void postToUiThread(std::function<void()> step) {
  if (QCoreApplication *app = QCoreApplication::instance()) {
    QMetaObject::invokeMethod(app, std::move(step), Qt::QueuedConnection);
  }
}

GrpcError toGrpcError(const grpc::Status &status) {
  return GrpcError(static_cast<int>(status.error_code()), status.error_message());
}

} // namespace norvale
