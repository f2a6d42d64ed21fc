/*
 * Performs one HTTPS GET per call and passes the body to the caller's sink chunk by chunk. Each
 * get has its own network manager and a Transfer that the reply's signal handlers share with the
 * waiting coroutine. The handlers move the transfer through its stages, restart its timer with the
 * limit of the stage, and record the first failure before aborting. The coroutine sleeps until the
 * reply has finished, hands over what is left in the buffer and then throws the recorded failure
 * or one derived from the reply. Only the certificate trust is kept from one call to the next.
 */
#include "update/qt_https_fetcher.h"

#include <QCoro/QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimer>

#include <memory>
#include <utility>

namespace norvale {

namespace {

// Whether a certificate is issued to exactly this name (no wildcards: the store's name is ours).
bool certificateNames(const QSslCertificate &certificate, const QString &name) {
  const QList<QString> dnsNames = certificate.subjectAlternativeNames().values(QSsl::DnsEntry);
  // The common name counts only when the certificate lists no DNS names at all.
  const QList<QString> names =
      dnsNames.isEmpty() ? certificate.subjectInfo(QSslCertificate::CommonName) : dnsNames;
  for (const QString &candidate : names) {
    if (candidate.compare(name, Qt::CaseInsensitive) == 0) {
      return true;
    }
  }
  return false;
}

// Picks out the errors of reaching the server or keeping the connection, proxies included;
// rethrowFailure reports these as Kind::network.
bool isNetworkError(QNetworkReply::NetworkError error) {
  switch (error) {
  case QNetworkReply::ConnectionRefusedError:
  case QNetworkReply::RemoteHostClosedError:
  case QNetworkReply::HostNotFoundError:
  case QNetworkReply::TimeoutError:
  case QNetworkReply::TemporaryNetworkFailureError:
  case QNetworkReply::NetworkSessionFailedError:
  case QNetworkReply::UnknownNetworkError:
  case QNetworkReply::ProxyConnectionRefusedError:
  case QNetworkReply::ProxyConnectionClosedError:
  case QNetworkReply::ProxyNotFoundError:
  case QNetworkReply::ProxyTimeoutError:
    return true;
  default:
    return false;
  }
}

// The state of one GET, shared by the reply's signal handlers and the awaiting coroutine.
struct Transfer {
  // Moves only forward. The stage decides which limit the timer runs with and how its expiry is
  // reported.
  enum class Stage { connecting, awaitingResponse, reading };

  // Becomes null when the reply is deleted, so a Transfer that outlives it holds no dangling
  // pointer.
  QPointer<QNetworkReply> reply;
  // A child of the reply and deleted with it.
  QTimer *timer = nullptr;
  HttpLimits limits{};
  HttpsFetcher::ChunkSink onChunk;
  Stage stage = Stage::connecting;
  // Set once: the transfer is being aborted and ends with this failure.
  std::exception_ptr failure;

  void restartTimer(std::chrono::milliseconds limit) { timer->start(limit); }

  // Stops reading at once; the reply is aborted from the event loop, not inside its own signal.
  void stop(std::exception_ptr why) {
    // The first failure wins; whatever the abort sets off afterwards must not replace the cause.
    if (failure) {
      return;
    }
    failure = std::move(why);
    timer->stop();
    QMetaObject::invokeMethod(reply.data(), &QNetworkReply::abort, Qt::QueuedConnection);
  }

  void onTimeout() {
    // Until the TLS handshake is done, an expiry counts as a network failure; after that it is a
    // timeout.
    if (stage == Stage::connecting) {
      stop(std::make_exception_ptr(
          HttpFailure(HttpFailure::Kind::network, QStringLiteral("connection timed out"))));
    } else {
      stop(std::make_exception_ptr(HttpFailure(HttpFailure::Kind::timeout, QStringLiteral("timed out"))));
    }
  }

  // Runs on the encrypted signal, so the connect limit covers name lookup, connection and TLS
  // handshake together.
  void onConnected() {
    if (stage == Stage::connecting) {
      stage = Stage::awaitingResponse;
      restartTimer(limits.response);
    }
  }

  // True when the answer is a 200 and its body may be read.
  bool onHeaders() {
    if (failure) {
      return false;
    }
    // Both metaDataChanged and each readyRead lead here; once the status has been accepted, it is
    // not examined again and the timer is left alone.
    if (stage == Stage::reading) {
      return true;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status line has arrived yet, so nothing can be accepted or refused.
    if (!status.isValid()) {
      return false;
    }
    // Redirects are not followed, so a 302 ends here as a status failure, just as a 404 does.
    if (status.toInt() != 200) {
      stop(std::make_exception_ptr(HttpFailure(HttpFailure::Kind::status, QString(), status.toInt())));
      return false;
    }
    stage = Stage::reading;
    restartTimer(limits.chunk);
    return true;
  }

  void onReadyRead() {
    if (failure || !onHeaders()) {
      reply->readAll(); // nobody may see a body we refused
      return;
    }
    const QByteArray chunk = reply->readAll();
    if (chunk.isEmpty()) {
      return;
    }
    // The chunk limit bounds the gap between two pieces of data, not the whole body: a slow
    // transfer goes on as long as something arrives in time.
    restartTimer(limits.chunk);
    // An exception must not travel out through Qt's signal delivery. It is kept here and thrown
    // again in the coroutine, so the caller of get sees the sink's own exception.
    try {
      onChunk(chunk);
    } catch (...) {
      stop(std::current_exception());
    }
  }

  // Called once the reply has finished. The recorded failure goes first because the abort leaves
  // an error of its own on the reply, which would hide the cause.
  void rethrowFailure() const {
    if (failure) {
      std::rethrow_exception(failure);
    }
    const QNetworkReply::NetworkError error = reply->error();
    // Reads as 0 when no status was received.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (error == QNetworkReply::NoError) {
      // Under the manual policy a redirect is no error to Qt, so a finished reply without an error
      // still needs its status checked.
      if (status != 200) {
        throw HttpFailure(HttpFailure::Kind::status, QString(), status);
      }
      return;
    }
    if (error == QNetworkReply::SslHandshakeFailedError) {
      throw HttpFailure(HttpFailure::Kind::tls, reply->errorString());
    }
    if (isNetworkError(error)) {
      throw HttpFailure(HttpFailure::Kind::network, reply->errorString());
    }
    // Reached by errors that are neither TLS nor network ones. With a status such as 404 the
    // status says more than Qt's error text; with 200 or none, the text is used.
    if (status != 0 && status != 200) {
      throw HttpFailure(HttpFailure::Kind::status, QString(), status);
    }
    throw HttpFailure(HttpFailure::Kind::other, reply->errorString());
  }
};

// Lets unique_ptr leave the deletion to the event loop.
struct DeleteLater {
  void operator()(QObject *object) const { object->deleteLater(); }
};

} // namespace

QtHttpsFetcher::QtHttpsFetcher(HttpsTrust trust, QByteArray userAgent)
    : trust_(std::move(trust)), userAgent_(std::move(userAgent)) {}

QtHttpsFetcher::QtHttpsFetcher(std::function<HttpsTrust()> makeTrust, QByteArray userAgent)
    : makeTrust_(std::move(makeTrust)), userAgent_(std::move(userAgent)) {}

// Makes the trust at the first use and keeps it, so makeTrust_ is not called again once it has
// returned; without a maker the default HttpsTrust is used.
const HttpsTrust &QtHttpsFetcher::trust() {
  if (!trust_) {
    trust_ = makeTrust_ ? makeTrust_() : HttpsTrust{};
  }
  return *trust_;
}

QCoro::Task<> QtHttpsFetcher::get(QUrl url, HttpLimits limits, ChunkSink onChunk) {
  // Refused before a manager or a request exists, so nothing is sent over another scheme.
  if (url.scheme() != QStringLiteral("https")) {
    throw HttpFailure(HttpFailure::Kind::other, QStringLiteral("not an https address"));
  }
  // Deleted from the event loop: the coroutine resumes inside the reply's finished signal.
  const std::unique_ptr<QNetworkAccessManager, DeleteLater> manager(new QNetworkAccessManager);
  manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);

  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  // Asks for the body unencoded. Setting this header by hand also turns off Qt's automatic
  // decompression, so the sink gets the bytes as they were sent.
  request.setRawHeader("Accept-Encoding", "identity");
  if (!userAgent_.isEmpty()) {
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent_);
  }
  const HttpsTrust &trust = this->trust();
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  if (!trust.extraAnchors.isEmpty()) {
    // Added to the default authorities, not put in their place.
    tls.addCaCertificates(trust.extraAnchors);
  }
  request.setSslConfiguration(tls);

  auto transfer = std::make_shared<Transfer>();
  transfer->limits = limits;
  transfer->onChunk = std::move(onChunk);
  QNetworkReply *reply = manager->get(request);
  // Bounds what Qt holds in memory for a body that arrives faster than it is read.
  reply->setReadBufferSize(kReadBufferBytes);
  transfer->reply = reply;
  transfer->timer = new QTimer(reply);
  transfer->timer->setSingleShot(true);

  // The name exception applies only to the configured host, and only when an expected name is set.
  const bool pinnedName = !trust.tlsName.isEmpty() && url.host() == trust.host;
  const QString tlsName = trust.tlsName;
  QObject::connect(reply, &QNetworkReply::sslErrors, reply,
                   [reply, pinnedName, tlsName](const QList<QSslError> &errors) {
                     // Only a name mismatch against an address we reach by IP may be forgiven, and only when
                     // the certificate carries the expected name; any other error fails the handshake.
                     if (!pinnedName) {
                       return;
                     }
                     // A single error of another kind, or a certificate without the expected name,
                     // leaves the whole list standing.
                     for (const QSslError &error : errors) {
                       if (error.error() != QSslError::HostNameMismatch ||
                           !certificateNames(error.certificate(), tlsName)) {
                         return;
                       }
                     }
                     reply->ignoreSslErrors(errors);
                   });
  // The reply is the context object of these connections, so they end with it and release their
  // share of the Transfer.
  QObject::connect(transfer->timer, &QTimer::timeout, reply, [transfer] { transfer->onTimeout(); });
  QObject::connect(reply, &QNetworkReply::encrypted, reply, [transfer] { transfer->onConnected(); });
  QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [transfer] { transfer->onHeaders(); });
  QObject::connect(reply, &QNetworkReply::readyRead, reply, [transfer] { transfer->onReadyRead(); });
  transfer->restartTimer(limits.connect);
  // A total of zero means no overall limit. Unlike the stage timer, this one is not restarted by
  // progress.
  if (limits.total.count() > 0) {
    auto *deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, [transfer] {
      transfer->stop(std::make_exception_ptr(
          HttpFailure(HttpFailure::Kind::timeout, QStringLiteral("the overall time limit passed"))));
    });
    deadline->start(limits.total);
  }

  // A reply that has already finished will not emit finished again, and waiting for it would never
  // end.
  if (!reply->isFinished()) {
    co_await qCoro(reply, &QNetworkReply::finished);
  }
  transfer->timer->stop();
  // Data can still be in the buffer when finished arrives; without this read the end of the body
  // would be lost.
  if (!transfer->failure && reply->bytesAvailable() > 0) {
    transfer->onReadyRead();
  }
  transfer->rethrowFailure();
}

} // namespace norvale
