#pragma once

#include "rpc/endpoint.h"
#include "rpc/update_channel.h"

#include <QByteArray>

#include <memory>

namespace norvale {

// The desk service of this build (port and TLS name are build settings), always TLS.
Endpoint deskEndpoint();

// A new lazily connecting channel to the desk endpoint with the shared channel settings, trusting
// only the CA bytes and checking the server against the endpoint's authority.
std::shared_ptr<UpdateChannel> createCareChannel(const Endpoint &endpoint, const QByteArray &ca);

} // namespace norvale
