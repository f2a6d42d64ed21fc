#pragma once

#include "update/https_fetcher.h"

#include <QList>
#include <QSslCertificate>
#include <QString>

#include <functional>
#include <optional>

namespace norvale {

// Whom the update store's certificate must chain to and what it must be called.
struct HttpsTrust {
  // Trusted besides the system's certificates (development builds trust their own CA).
  QList<QSslCertificate> extraAnchors;
  // When an address's host is `host`, the certificate must be issued to `tlsName` instead: the
  // store can then be reached by its IP address and still be verified by name.
  QString host;
  QString tlsName;
};

// HttpsFetcher over Qt Network: HTTP/1.1, no redirects, no cache, no content encoding. Each GET
// uses its own network access manager, closed when the GET ends however it ends. Bodies are read
// in bounded pieces, so a sink that stops the transfer is never handed more than one piece
// beyond what it accepted.
class QtHttpsFetcher : public HttpsFetcher {
public:
  // userAgent: how the app names itself to the store (empty: Qt's default).
  explicit QtHttpsFetcher(HttpsTrust trust = {}, QByteArray userAgent = {});
  // The trust is made at the first GET: certificates load the TLS backend (the TLS plugin and
  // OpenSSL's TLS library), which an app that has not yet fetched anything does not need.
  explicit QtHttpsFetcher(std::function<HttpsTrust()> makeTrust, QByteArray userAgent = {});

  QCoro::Task<> get(QUrl url, HttpLimits limits, ChunkSink onChunk) override;

  // The largest piece of body handed to a sink at once.
  static constexpr qint64 kReadBufferBytes = 64 * 1024;

private:
  const HttpsTrust &trust();

  std::function<HttpsTrust()> makeTrust_;
  std::optional<HttpsTrust> trust_;
  QByteArray userAgent_;
};

} // namespace norvale
