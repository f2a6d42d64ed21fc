// Typing in the inbox's search field on a large desk starts a server query per keystroke. A query
// that a newer keystroke replaces must end on the wire, not just be ignored when its answer comes:
// otherwise the server finishes every superseded query and the client receives every answer, and
// typing piles up. Here the server holds a query until its caller gives up, so only a real cancel
// can free it.
#include "channel_test_support.h"

#include "desk/api/care_channel.h"
#include "desk/state/desk_store.h"
#include "event_loop.h"

#include <grpcpp/grpcpp.h>

#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

using namespace norvale;
using namespace norvale::test;
using namespace morvel::care::v1;

namespace {

constexpr int kWaitMs = 20000;
constexpr const char *kHeldQuery = "held";

// Answers a first page that is cut short, holds the query kHeldQuery until its caller gives up, and
// answers any other query at once with one ticket named after it.
class HoldingDesk final : public DeskService::Service {
public:
  std::atomic<bool> holding{false};
  std::atomic<bool> freed{false};

  grpc::Status ListGroups(grpc::ServerContext *, const ListGroupsRequest *, ListGroupsResponse *) override {
    return grpc::Status::OK;
  }

  grpc::Status ListTickets(grpc::ServerContext *context, const DeskListTicketsRequest *request,
                           DeskListTicketsResponse *reply) override {
    if (request->query().empty()) {
      for (const char *id : {"T1", "T2"}) {
        Ticket *t = reply->add_tickets();
        t->set_id(id);
        t->set_state(TICKET_STATE_NEW);
      }
      reply->set_total(10);
      return grpc::Status::OK;
    }
    if (request->query() == kHeldQuery) {
      holding = true;
      const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::minutes(2);
      while (!context->IsCancelled() && std::chrono::steady_clock::now() < giveUpAt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      freed = context->IsCancelled();
      return grpc::Status::CANCELLED;
    }
    Ticket *t = reply->add_tickets();
    t->set_id("T-" + request->query());
    t->set_subject(request->query());
    t->set_state(TICKET_STATE_NEW);
    reply->set_total(1);
    return grpc::Status::OK;
  }
};

} // namespace

class SearchCancelTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void aNewKeystrokeEndsTheQueryStillOnItsWay() {
    HoldingDesk desk;
    grpc::SslServerCredentialsOptions tls;
    QFile key(pkiFile(QStringLiteral("desk.key")));
    QFile certificate(pkiFile(QStringLiteral("desk.crt")));
    QVERIFY(key.open(QIODevice::ReadOnly) && certificate.open(QIODevice::ReadOnly));
    tls.pem_key_cert_pairs.push_back({key.readAll().toStdString(), certificate.readAll().toStdString()});
    int port = 0;
    grpc::ServerBuilder builder;
    builder.AddListeningPort("127.0.0.1:0", grpc::SslServerCredentials(tls), &port);
    builder.RegisterService(&desk);
    const std::unique_ptr<grpc::Server> server = builder.BuildAndStart();
    QVERIFY(server && port > 0);

    // A deadline far beyond the wait below, so that only a cancel can end the held query in time.
    auto api = std::make_shared<GrpcDeskApi>(
        createCareChannel(deskAt(port), pkiCa()), [] {}, std::chrono::minutes(10));
    api->setToken(QStringLiteral("token"));
    DeskStore store(api);
    await(store.reload());
    QVERIFY(store.loaded());
    QCOMPARE(store.total(), 10);

    store.setFilters({.text = QString::fromLatin1(kHeldQuery)});
    QTRY_VERIFY_WITH_TIMEOUT(desk.holding.load(), kWaitMs);
    store.setFilters({.text = QStringLiteral("next")});

    QTRY_VERIFY_WITH_TIMEOUT(desk.freed.load(), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(store.serverMatches().contains("T-next"), kWaitMs);
    QCOMPARE(store.serverMatches().size(), std::size_t(1));

    store.dispose();
    api->close();
    server->Shutdown(std::chrono::system_clock::now());
    drainEvents();
  }
};

QTEST_GUILESS_MAIN(SearchCancelTest)
#include "search_cancel_test.moc"
