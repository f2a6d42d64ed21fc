/*
 * Times the same ListTickets call, a page of kTickets tickets over TLS on the loopback, along
 * three client paths, so that the differences between the figures show what each layer adds. A
 * server in this process, started on first use and shared by the three, answers with a copy of a
 * page built beforehand, whatever the request asks for. The first path blocks in the stub, the
 * second waits on a condition variable, and the third goes through GrpcDeskApi and the Qt event
 * loop. Each loop compares the ticket count, so a short answer ends the run with an error instead
 * of passing as a fast call.
 */
#include "desk/api/grpc_desk_api.h"
#include "rpc/service_channel.h"
#include "update/installed_updater.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QFile>

#include <benchmark/benchmark.h>
#include <grpcpp/create_channel.h>
#include <grpcpp/security/server_credentials.h>
#include <grpcpp/server.h>
#include <grpcpp/server_builder.h>

#include <condition_variable>
#include <mutex>

namespace {

using namespace morvel::care::v1;

// The bare channels keep grpc's default limit of 4 MiB for a received message, so a much larger
// page would also need a higher limit there.
constexpr int kTickets = 1000;

// Aborts on an unreadable file, so a missing key or certificate stops the bench here and not later
// as a failed handshake.
std::string pki(const char *name) {
  QFile file(QStringLiteral(NORVALE_PKI_DIR "/") + QLatin1String(name));
  if (!file.open(QIODevice::ReadOnly)) {
    std::abort();
  }
  return file.readAll().toStdString();
}

// Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on "literal" + std::string.
std::string text(const char *prefix, int number, const char *suffix = "") {
  std::string result(prefix);
  result += std::to_string(number);
  result += suffix;
  return result;
}

// Tickets as the inbox loads them: every field a list shows, a short timeline each.
DeskListTicketsResponse page() {
  DeskListTicketsResponse response;
  // Ticket 91, for example, gets id T10091, tenant-11, "Channel 1" with number 2, state 2, group
  // "network" and no assignee.
  for (int i = 0; i < kTickets; ++i) {
    Ticket *t = response.add_tickets();
    t->set_id(text("T", 10000 + i));
    t->set_tenantid(text("tenant-", i % 40));
    t->set_tenantname(text("Tenant network ", i % 40));
    t->set_topic(TICKET_TOPIC_CHANNEL);
    t->set_source(TICKET_SOURCE_TENANT);
    t->set_channelname(text("Channel ", i % 90));
    t->set_channelnumber(i % 90 + 1);
    t->set_subject(text("No picture on channel ", i % 90 + 1, " since the morning"));
    t->set_description("Every receiver in the building shows a black screen on this channel; others work.");
    // Cycles through the values 1 to 6, which leaves out the enum's zero value.
    t->set_state(static_cast<TicketState>(i % 6 + 1));
    t->set_group(i % 3 == 0 ? "field" : "network");
    t->set_assignee(i % 2 == 0 ? "kim" : "");
    t->mutable_openedat()->set_seconds(1700000000 + i);
    t->mutable_updatedat()->set_seconds(1700003600 + i);
    t->set_version(3);
    for (int e = 0; e < 3; ++e) {
      TicketEvent *event = t->add_events();
      event->mutable_at()->set_seconds(1700000000 + i + e);
      event->set_author("desk");
      event->set_text(text("Timeline entry ", e));
    }
  }
  response.set_total(kTickets);
  return response;
}

class ListService : public DeskService::Service {
public:
  grpc::Status ListTickets(grpc::ServerContext *, const DeskListTicketsRequest *,
                           DeskListTicketsResponse *reply) override {
    *reply = page_;
    return grpc::Status::OK;
  }

private:
  // Built once with the service, so a call pays for the copy and the serialising but not for
  // making the tickets.
  const DeskListTicketsResponse page_ = page();
};

// Served in this process, on grpc's own threads.
struct Server {
  // Declared before the grpc server, which keeps a plain pointer to it: members are destroyed in
  // reverse order, so the service outlives the server.
  ListService service;
  std::unique_ptr<grpc::Server> server;
  int port = 0;

  Server() {
    grpc::SslServerCredentialsOptions tls;
    tls.pem_key_cert_pairs.push_back({pki("desk.key"), pki("desk.crt")});
    grpc::ServerBuilder builder;
    // Port 0 lets the system choose a free port; BuildAndStart writes it to `port`, which is 0
    // until then.
    builder.AddListeningPort("127.0.0.1:0", grpc::SslServerCredentials(tls), &port);
    builder.RegisterService(&service);
    server = builder.BuildAndStart();
  }
  ~Server() { server->Shutdown(); }
};

Server &server() {
  static Server instance;
  return instance;
}

class NullUpdater : public norvale::UpdateSignalSink {
public:
  void noteSignals(const norvale::ServerSignals &) override {}
};

DeskListTicketsRequest query() {
  DeskListTicketsRequest request;
  request.set_limit(1000);
  return request;
}

std::shared_ptr<grpc::Channel> bareChannel() {
  grpc::SslCredentialsOptions tls;
  tls.pem_root_certs = pki("ca.crt");
  grpc::ChannelArguments arguments;
  // The certificate is checked against this name, since the address dialled is a bare loopback IP.
  arguments.SetSslTargetNameOverride("desk.norvale.test");
  return grpc::CreateCustomChannel(text("127.0.0.1:", server().port), grpc::SslCredentials(tls), arguments);
}

void BM_ListTickets_BareStub(benchmark::State &state) {
  auto stub = DeskService::NewStub(bareChannel());
  for (auto _ : state) {
    // A ClientContext serves one call only, so each iteration needs a new one, with its deadline
    // counted from now.
    grpc::ClientContext context;
    context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(20));
    context.AddMetadata("authorization", "Bearer bench-token");
    DeskListTicketsResponse response;
    if (!stub->ListTickets(&context, query(), &response).ok() || response.tickets_size() != kTickets) {
      state.SkipWithError("call failed");
      break;
    }
    benchmark::DoNotOptimize(response);
  }
}

// The bare callback API, waited for on this thread: the transport without our bridge.
void BM_ListTickets_BareCallback(benchmark::State &state) {
  auto stub = DeskService::NewStub(bareChannel());
  for (auto _ : state) {
    grpc::ClientContext context;
    context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(20));
    context.AddMetadata("authorization", "Bearer bench-token");
    // grpc keeps pointers to the context, request and response until the callback runs, so they
    // are locals that stay alive past the wait below.
    const DeskListTicketsRequest request = query();
    DeskListTicketsResponse response;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    grpc::Status status;
    stub->async()->ListTickets(&context, &request, &response, [&](grpc::Status s) {
      const std::lock_guard guard(mutex);
      status = std::move(s);
      done = true;
      // Notified with the mutex still held: the waiting thread cannot return and destroy the
      // condition variable while notify_one is using it.
      finished.notify_one();
    });
    std::unique_lock lock(mutex);
    // The predicate covers an answer that arrives before the wait begins, whose notification would
    // otherwise be lost.
    finished.wait(lock, [&] { return done; });
    if (!status.ok() || response.tickets_size() != kTickets) {
      state.SkipWithError("call failed");
      break;
    }
    benchmark::DoNotOptimize(response);
  }
}

// GrpcDeskApi as the app uses it: token, deadline, app header and signal reading (an updater is
// installed), the result handed to the UI thread and resumed in a coroutine.
void BM_ListTickets_ClientStack(benchmark::State &state) {
  const QByteArray ca = QByteArray::fromStdString(pki("ca.crt"));
  auto updater = std::make_shared<NullUpdater>();
  norvale::InstalledUpdater::install(updater);
  norvale::GrpcDeskApi api(ca, norvale::Endpoint{"127.0.0.1", server().port, "desk.norvale.test", false},
                           [] {});
  api.setToken(QStringLiteral("bench-token"));
  for (auto _ : state) {
    // Runs the event loop until the task has finished, which is why main creates a
    // QCoreApplication.
    const DeskListTicketsResponse response = QCoro::waitFor(api.listTickets(query()));
    if (response.tickets_size() != kTickets) {
      state.SkipWithError("call failed");
      break;
    }
    benchmark::DoNotOptimize(response);
  }
  // A break out of the loop gets here too, so the updater does not stay installed after a failed
  // run.
  norvale::InstalledUpdater::uninstall(updater.get());
}

// Real time, because much of the work happens on grpc's threads while this one waits; its own CPU
// time would miss that.
BENCHMARK(BM_ListTickets_BareStub)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ListTickets_BareCallback)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ListTickets_ClientStack)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
