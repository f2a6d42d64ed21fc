/*
 * Builds the desk's endpoint from the build settings and opens channels, to whichever endpoint is
 * given, through the shared createServiceChannel.
 */
#include "desk/api/care_channel.h"

#include "rpc/service_channel.h"

#include "norvale/build_settings.h"

namespace norvale {

Endpoint deskEndpoint() {
  return Endpoint{QString::fromUtf8(build::kDeskHost), build::kDeskPort,
                  QString::fromUtf8(build::kDeskTlsName), false};
}

std::shared_ptr<UpdateChannel> createCareChannel(const Endpoint &endpoint, const QByteArray &ca) {
  return createServiceChannel(endpoint, ca);
}

} // namespace norvale
