#pragma once

#include "desk/api/desk_api.h"
#include "rpc/endpoint.h"

#include <QByteArray>

#include <functional>
#include <memory>

namespace norvale {

// Makes the desk API object of one restore or sign-in attempt; onExpired is the expired callback.
using DeskApiFactory =
    std::function<std::shared_ptr<DeskApi>(const Endpoint &endpoint, std::function<void()> onExpired)>;

// The real factory: a GrpcDeskApi over a new desk channel trusting the CA bytes.
DeskApiFactory grpcDeskApiFactory(QByteArray ca);

} // namespace norvale
