/*
 * The returned factory keeps its own copy of the CA bytes and makes a new GrpcDeskApi per call.
 */
#include "desk/api/desk_api_factory.h"

#include "desk/api/grpc_desk_api.h"

namespace norvale {

DeskApiFactory grpcDeskApiFactory(QByteArray ca) {
  return [ca](const Endpoint &endpoint, std::function<void()> onExpired) -> std::shared_ptr<DeskApi> {
    return std::make_shared<GrpcDeskApi>(ca, endpoint, std::move(onExpired));
  };
}

} // namespace norvale
