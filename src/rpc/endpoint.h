#pragma once

#include <QString>

namespace norvale {

// One gRPC service: where to connect, and the name its TLS certificate must carry (also sent as the
// HTTP/2 authority of every call).
struct Endpoint {
  QString host;
  int port = 0;
  QString authority;
  bool insecure = false;

  // "host:port".
  QString toString() const { return host + QLatin1Char(':') + QString::number(port); }

  bool operator==(const Endpoint &) const = default;
};

} // namespace norvale
