#pragma once

#include "rpc/endpoint.h"
#include "rpc/update_channel.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <memory>

namespace norvale {

// The transport settings shared by the desk and the identity channel. Tests shorten the times.
struct ChannelSettings {
  std::chrono::milliseconds connectTimeout = std::chrono::seconds(10);
  std::chrono::milliseconds idleTimeout = std::chrono::seconds(300);
  std::chrono::milliseconds maxConnectionAge = std::chrono::seconds(3000);
  // grpc's own back-off grows each wait by 1.6 with a jitter of 0.2, which is what we want.
  std::chrono::milliseconds initialBackoff = std::chrono::seconds(1);
  std::chrono::milliseconds maxBackoff = std::chrono::seconds(120);
  std::chrono::milliseconds keepAliveInterval = std::chrono::seconds(30);
  std::chrono::milliseconds keepAliveTimeout = std::chrono::seconds(20);
};

// "Norvale 1.0.0 macOS" (the running system's name elsewhere); grpc appends its own suffix.
QString channelUserAgent();

grpc::ChannelArguments channelArguments(const Endpoint &endpoint, const ChannelSettings &settings);

// A lazily connecting channel to the endpoint that trusts only the certificates in the CA bytes
// (all of them, when there are several) and checks the server against the endpoint's authority.
// Fails with CaCertificateError when a TLS endpoint gets CA bytes without a usable certificate.
std::shared_ptr<UpdateChannel>
createServiceChannel(const Endpoint &endpoint, const QByteArray &ca, const ChannelSettings &settings = {},
                     UpdateChannel::UpdaterSource updaterSource = UpdateChannel::defaultSink);

} // namespace norvale
