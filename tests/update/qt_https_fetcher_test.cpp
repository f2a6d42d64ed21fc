// The app's only HTTP client reaches the update store over the network, where anything can
// happen. A real HTTPS server on 127.0.0.1 (with the development PKI) stalls, streams without end
// and presents the wrong certificate, so every failure is seen as the app would see it.

#include "local_https_store.h"
#include "task_helpers.h"
#include "update/qt_https_fetcher.h"

#include <QFile>
#include <QtTest>

#include <httplib.h>
#include <stdexcept>

using namespace norvale;
using namespace std::chrono_literals;

namespace {

const QString kPkiDir = QStringLiteral(NORVALE_PKI_DIR);
// Short enough that a stall costs the test a fraction of a second.
constexpr HttpLimits kShortLimits{2s, 300ms, 300ms};

QList<QSslCertificate> devCa() {
  QFile file(kPkiDir + QStringLiteral("/ca.crt"));
  file.open(QIODevice::ReadOnly);
  return QSslCertificate::fromData(file.readAll(), QSsl::Pem);
}

HttpsTrust storeTrust(const QString &tlsName = QStringLiteral("updates.norvale.test")) {
  return HttpsTrust{devCa(), QStringLiteral("127.0.0.1"), tlsName};
}

struct Fetched {
  QByteArray body;
  int chunks = 0;
  std::optional<HttpFailure> failure;
  // The sink's own exception ended the GET.
  bool stoppedBySink = false;
};

Fetched fetch(QtHttpsFetcher &fetcher, const QString &url, HttpLimits limits = kShortLimits,
              qint64 stopAfter = -1) {
  Fetched fetched;
  try {
    test::await(fetcher.get(QUrl(url), limits, [&](const QByteArray &chunk) {
      fetched.body += chunk;
      ++fetched.chunks;
      if (stopAfter >= 0 && fetched.body.size() > stopAfter) {
        throw std::length_error("enough");
      }
    }));
  } catch (const HttpFailure &failure) {
    fetched.failure = failure;
  } catch (const std::length_error &) {
    fetched.stoppedBySink = true;
  }
  // The fetcher's network access manager goes from the event loop; with it goes the connection,
  // which the store would otherwise keep open for its idle time when it stops.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return fetched;
}

} // namespace

class QtHttpsFetcherTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void cleanupTestCase() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  void readsTheStoreByAddressAndVerifiesItsName() {
    test::LocalHttpsStore store(kPkiDir);
    std::string userAgent;
    const std::string body(300 * 1024, 'm');
    store.get("/manifest.json", [&](const httplib::Request &request, httplib::Response &response) {
      userAgent = request.get_header_value("User-Agent");
      response.set_content(body, "application/json");
    });
    const QString base = store.start();
    QtHttpsFetcher fetcher(storeTrust(), "norvale/1.0.0+10");
    const Fetched fetched = fetch(fetcher, base + QStringLiteral("/manifest.json"));
    QVERIFY2(!fetched.failure, fetched.failure ? fetched.failure->what() : "");
    QCOMPARE(fetched.body, QByteArray::fromStdString(body));
    QVERIFY(fetched.chunks > 1); // streamed in bounded pieces
    QCOMPARE(userAgent, std::string("norvale/1.0.0+10"));
  }

  void refusals_data() {
    QTest::addColumn<int>("scenario");
    QTest::addColumn<int>("kind");
    QTest::newRow("not found") << 0 << int(HttpFailure::Kind::status);
    QTest::newRow("redirect is not followed") << 1 << int(HttpFailure::Kind::status);
    QTest::newRow("stalls before the response") << 2 << int(HttpFailure::Kind::timeout);
    QTest::newRow("stalls between chunks") << 3 << int(HttpFailure::Kind::timeout);
    QTest::newRow("CA not trusted") << 4 << int(HttpFailure::Kind::tls);
    QTest::newRow("certificate for another name") << 5 << int(HttpFailure::Kind::tls);
    QTest::newRow("nothing listening") << 6 << int(HttpFailure::Kind::network);
    QTest::newRow("http address") << 7 << int(HttpFailure::Kind::other);
  }
  void refusals() {
    QFETCH(int, scenario);
    QFETCH(int, kind);
    test::LocalHttpsStore store(kPkiDir);
    store.get("/missing",
              [](const httplib::Request &, httplib::Response &response) { response.status = 404; });
    store.get("/moved", [](const httplib::Request &, httplib::Response &response) {
      response.set_redirect("https://127.0.0.1:1/elsewhere");
    });
    store.get("/slow", store.stallBeforeHeaders());
    store.get("/stall", store.stallAfterHeaders());
    store.get("/ok", [](const httplib::Request &, httplib::Response &response) {
      response.set_content("ok", "text/plain");
    });
    const QString base = store.start();
    HttpsTrust trust = storeTrust();
    QString url = base + QStringLiteral("/ok");
    switch (scenario) {
    case 0:
      url = base + QStringLiteral("/missing");
      break;
    case 1:
      url = base + QStringLiteral("/moved");
      break;
    case 2:
      url = base + QStringLiteral("/slow");
      break;
    case 3:
      url = base + QStringLiteral("/stall");
      break;
    case 4:
      trust.extraAnchors.clear();
      break;
    case 5:
      trust.tlsName = QStringLiteral("desk.norvale.test");
      break;
    case 6:
      url = QStringLiteral("https://127.0.0.1:1/ok");
      break;
    case 7:
      url = QStringLiteral("http://127.0.0.1:1/ok");
      break;
    }
    QtHttpsFetcher fetcher(trust);
    const Fetched fetched = fetch(fetcher, url);
    QVERIFY(fetched.failure.has_value());
    QCOMPARE(int(fetched.failure->kind()), kind);
    QVERIFY(fetched.body.isEmpty());
    if (scenario == 0) {
      QCOMPARE(fetched.failure->status(), 404);
    }
  }

  void aSinkStopsAnEndlessBodyAtOnce() {
    test::LocalHttpsStore store(kPkiDir);
    store.get("/endless", store.endless());
    const QString base = store.start();
    QtHttpsFetcher fetcher(storeTrust());
    const Fetched fetched = fetch(fetcher, base + QStringLiteral("/endless"), kShortLimits, 1024 * 1024);
    QVERIFY(fetched.stoppedBySink);
    QVERIFY(!fetched.failure);
    // Reading stopped with the chunk that passed the limit, not some time later.
    QVERIFY(fetched.body.size() <= 1024 * 1024 + QtHttpsFetcher::kReadBufferBytes);
  }
};

QTEST_GUILESS_MAIN(QtHttpsFetcherTest)
#include "qt_https_fetcher_test.moc"
