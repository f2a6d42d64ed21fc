#pragma once

#include "rpc/endpoint.h"
#include "rpc/update_channel.h"

#include <QByteArray>

#include <memory>

namespace norvale {

// The identity service of this build: its host and TLS name are build settings, always TLS.
Endpoint identityEndpoint();

// The channel to the identity service, made once at start and never shut down.
std::shared_ptr<UpdateChannel> createIdentityChannel(const QByteArray &ca);
std::shared_ptr<UpdateChannel> createIdentityChannel(const QByteArray &ca, const Endpoint &endpoint);

} // namespace norvale
