/*
 * Opens the channel to the identity service from an endpoint and the given CA bytes, falling back
 * to the endpoint in the build settings when the caller names none.
 */
#include "identity/identity_channel.h"

#include "rpc/service_channel.h"

#include "norvale/build_settings.h"

namespace norvale {

Endpoint identityEndpoint() {
  return Endpoint{QString::fromUtf8(build::kIdentityHost), build::kIdentityPort,
                  QString::fromUtf8(build::kIdentityTlsName), false};
}

std::shared_ptr<UpdateChannel> createIdentityChannel(const QByteArray &ca) {
  return createIdentityChannel(ca, identityEndpoint());
}

std::shared_ptr<UpdateChannel> createIdentityChannel(const QByteArray &ca, const Endpoint &endpoint) {
  return createServiceChannel(endpoint, ca);
}

} // namespace norvale
