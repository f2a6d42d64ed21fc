/*
 * Passes the Watch stream on and rewrites its failures: next() wraps the bridge's task in a
 * coroutine that rethrows as ApiError, while events and the normal end go through unchanged.
 */
#include "desk/api/grpc_desk_event_stream.h"

#include "desk/api/api_error.h"

namespace norvale {

namespace {

// A free function, so its frame owns the task without referring to the stream object.
QCoro::Task<std::optional<morvel::care::v1::DeskEvent>>
withApiErrors(QCoro::Task<std::optional<morvel::care::v1::DeskEvent>> next) {
  std::exception_ptr failure;
  try {
    co_return co_await std::move(next);
  } catch (...) {
    failure = std::current_exception();
  }
  throw ApiError::from(failure);
}

} // namespace

GrpcDeskEventStream::GrpcDeskEventStream(std::unique_ptr<ServerStream<morvel::care::v1::DeskEvent>> stream)
    : stream_(std::move(stream)) {}

QCoro::Task<std::optional<morvel::care::v1::DeskEvent>> GrpcDeskEventStream::next() {
  return withApiErrors(stream_->next());
}

void GrpcDeskEventStream::cancel() {
  stream_->cancel();
}

} // namespace norvale
