#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <exception>
#include <functional>

namespace norvale {

// How long one GET may wait at each of its stages.
struct HttpLimits {
  // Until the connection (TLS included) is up.
  std::chrono::milliseconds connect;
  // From the request until the response begins.
  std::chrono::milliseconds response;
  // Between two chunks of the body.
  std::chrono::milliseconds chunk;
  // From the start to the last byte, whatever happens in between: a store that sends a byte just
  // before each chunk limit would otherwise keep the GET going for months. Zero: none.
  std::chrono::milliseconds total{0};
};

// Why a GET failed before its body was complete. Callers turn it into their own sentence.
class HttpFailure : public std::exception {
public:
  enum class Kind {
    // A limit of HttpLimits passed after the connection was up.
    timeout,
    // Refused, unreachable, reset, or no connection within the limit.
    network,
    // The TLS handshake failed (certificate not trusted, wrong name).
    tls,
    // The server answered with a status other than 200 (see status()).
    status,
    // Anything else the HTTP client reported.
    other,
  };

  HttpFailure(Kind kind, QString platformMessage, int status = 0);

  Kind kind() const { return kind_; }
  // The HTTP client's own words; empty for a status failure.
  const QString &platformMessage() const { return platformMessage_; }
  int status() const { return status_; }
  const char *what() const noexcept override { return utf8_.constData(); }

private:
  Kind kind_;
  QString platformMessage_;
  int status_;
  QByteArray utf8_;
};

// An HTTPS GET that streams the body of a 200 answer. Any other status ends the GET with an
// HttpFailure before any chunk is handed on.
class HttpsFetcher {
public:
  // Called with each chunk as it arrives. It may throw to stop the transfer: the GET then ends
  // with that very exception and reads nothing more.
  using ChunkSink = std::function<void(const QByteArray &chunk)>;

  virtual ~HttpsFetcher() = default;

  // Fails with HttpFailure, or with what onChunk threw. Refuses an address that is not https
  // without connecting.
  virtual QCoro::Task<> get(QUrl url, HttpLimits limits, ChunkSink onChunk) = 0;
};

} // namespace norvale
