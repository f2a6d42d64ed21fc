#pragma once

#include "desk/api/desk_event_stream.h"
#include "rpc/grpc_bridge.h"

#include <memory>

namespace norvale {

// The Watch call as a DeskEventStream: the bridge's server stream with its failures as ApiErrors.
class GrpcDeskEventStream : public DeskEventStream {
public:
  explicit GrpcDeskEventStream(std::unique_ptr<ServerStream<morvel::care::v1::DeskEvent>> stream);

  QCoro::Task<std::optional<morvel::care::v1::DeskEvent>> next() override;
  void cancel() override;

private:
  std::unique_ptr<ServerStream<morvel::care::v1::DeskEvent>> stream_;
};

} // namespace norvale
