#include "rpc/service_channel.h"

#include "rpc/ca_certificates.h"

#include "update/app_identity.h"

#include <grpcpp/security/credentials.h>

namespace norvale {

namespace {

int milliseconds(std::chrono::milliseconds value) {
  return static_cast<int>(value.count());
}

QString systemName() {
#if defined(Q_OS_MACOS)
  return QStringLiteral("macOS");
#elif defined(Q_OS_LINUX)
  return QStringLiteral("Linux");
#elif defined(Q_OS_WIN)
  return QStringLiteral("Windows");
#else
  return QSysInfo::kernelType();
#endif
}

} // namespace

QString channelUserAgent() {
  const AppIdentity &app = AppIdentity::current();
  return QStringLiteral("%1 %2 %3").arg(app.name, app.version, systemName());
}

grpc::ChannelArguments channelArguments(const Endpoint &endpoint, const ChannelSettings &settings) {
  grpc::ChannelArguments arguments;
  arguments.SetUserAgentPrefix(channelUserAgent().toStdString());
  if (!endpoint.insecure) {
    // TLS name and ":authority" of every call; the TCP connection still goes to host:port.
    arguments.SetSslTargetNameOverride(endpoint.authority.toStdString());
  }
  // grpc gives a connection attempt at least this long before it fails.
  arguments.SetInt(GRPC_ARG_MIN_RECONNECT_BACKOFF_MS, milliseconds(settings.connectTimeout));
  arguments.SetInt(GRPC_ARG_INITIAL_RECONNECT_BACKOFF_MS, milliseconds(settings.initialBackoff));
  arguments.SetInt(GRPC_ARG_MAX_RECONNECT_BACKOFF_MS, milliseconds(settings.maxBackoff));
  arguments.SetInt(GRPC_ARG_CLIENT_IDLE_TIMEOUT_MS, milliseconds(settings.idleTimeout));
  arguments.SetInt(GRPC_ARG_KEEPALIVE_TIME_MS, milliseconds(settings.keepAliveInterval));
  arguments.SetInt(GRPC_ARG_KEEPALIVE_TIMEOUT_MS, milliseconds(settings.keepAliveTimeout));
  arguments.SetInt(GRPC_ARG_KEEPALIVE_PERMIT_WITHOUT_CALLS, 0);
  // Keep pinging a quiet watch: by default grpc stops after two pings without data.
  arguments.SetInt(GRPC_ARG_HTTP2_MAX_PINGS_WITHOUT_DATA, 0);
  return arguments;
}

std::shared_ptr<UpdateChannel> createServiceChannel(const Endpoint &endpoint, const QByteArray &ca,
                                                    const ChannelSettings &settings,
                                                    UpdateChannel::UpdaterSource updaterSource) {
  std::shared_ptr<grpc::ChannelCredentials> credentials;
  if (endpoint.insecure) {
    credentials = grpc::InsecureChannelCredentials();
  } else {
    // Given roots replace the system's: only the CA bytes are trusted. Empty roots would mean the
    // system's, so bytes without a certificate are refused here, before grpc sees them.
    checkCaCertificates(ca);
    grpc::SslCredentialsOptions options;
    options.pem_root_certs = ca.toStdString();
    credentials = grpc::SslCredentials(options);
  }
  return std::make_shared<UpdateChannel>(endpoint.host.toStdString(), endpoint.port, std::move(credentials),
                                         channelArguments(endpoint, settings), settings.maxConnectionAge,
                                         std::move(updaterSource));
}

} // namespace norvale
