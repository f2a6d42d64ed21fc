// How norvale-deskd copes with a full page of tickets and with many open watches.
#include "demo_seed.h"
#include "desk_service.h"
#include "ticket_repository.h"
#include "token_store.h"
#include "update_hints.h"
#include "watch_hub.h"

#include <benchmark/benchmark.h>
#include <grpcpp/grpcpp.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

using namespace norvale::deskd;
using namespace morvel::care::v1;

namespace {

std::string readFile(const std::filesystem::path &file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A seeded desk service on an ephemeral TLS port, and a signed-in dispatcher's token.
struct Desk {
  std::filesystem::path dir;
  std::unique_ptr<TokenStore> tokens;
  std::unique_ptr<TicketRepository> tickets;
  std::unique_ptr<UpdateHints> hints;
  WatchHub hub;
  std::unique_ptr<norvale::deskd::DeskService> service;
  std::unique_ptr<grpc::Server> server;
  std::shared_ptr<grpc::Channel> channel;
  std::string token;

  Desk() {
    char pattern[] = "/tmp/deskd-bench-XXXXXX";
    dir = mkdtemp(pattern);
    seedDemo(DataDir(dir), Clock::now());
    const auto db = DataDir(dir).database();
    tokens = std::make_unique<TokenStore>(db, TokenPolicy());
    tickets = std::make_unique<TicketRepository>(db);
    hints = std::make_unique<UpdateHints>(db);
    tickets->setListener([this](const Ticket &t) { hub.publish(t); });
    service = std::make_unique<norvale::deskd::DeskService>(*tokens, *tickets, hub, *hints);
    const std::filesystem::path pki = NORVALE_PKI_DIR;
    grpc::SslServerCredentialsOptions tls;
    tls.pem_key_cert_pairs.push_back({readFile(pki / "desk.key"), readFile(pki / "desk.crt")});
    int port = 0;
    grpc::ServerBuilder builder;
    builder.AddListeningPort("127.0.0.1:0", grpc::SslServerCredentials(tls), &port);
    builder.RegisterService(service.get());
    server = builder.BuildAndStart();
    grpc::SslCredentialsOptions trust;
    trust.pem_root_certs = readFile(pki / "ca.crt");
    grpc::ChannelArguments args;
    args.SetSslTargetNameOverride("desk.norvale.test");
    args.SetMaxReceiveMessageSize(64 * 1024 * 1024);
    channel =
        grpc::CreateCustomChannel("127.0.0.1:" + std::to_string(port), grpc::SslCredentials(trust), args);
    token = tokens->issue("acc-dana", true, Clock::now()).token;
  }
  ~Desk() {
    hub.endAll(grpc::Status(grpc::StatusCode::UNAVAILABLE, "done"));
    server->Shutdown(std::chrono::system_clock::now() + std::chrono::seconds(1));
    server->Wait();
    std::filesystem::remove_all(dir);
  }
  std::unique_ptr<grpc::ClientContext> context() const {
    auto ctx = std::make_unique<grpc::ClientContext>();
    ctx->AddMetadata("authorization", "Bearer " + token);
    return ctx;
  }
};

Desk &desk() {
  static Desk instance;
  return instance;
}

// The server's own work for a page of 1 000: filter, order, copy and encode.
void BM_ListTickets1000_Server(benchmark::State &state) {
  DeskListTicketsRequest request;
  std::size_t bytes = 0;
  for (auto _ : state) {
    DeskListTicketsResponse response;
    desk().tickets->list(request, 1000, response);
    const std::string wire = response.SerializeAsString();
    bytes = wire.size();
    benchmark::DoNotOptimize(wire.data());
  }
  state.counters["bytes_on_wire"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ListTickets1000_Server)->Unit(benchmark::kMillisecond);

// The whole call as the app makes it: gRPC over TLS on loopback, token check included.
void BM_ListTickets1000_Call(benchmark::State &state) {
  auto stub = morvel::care::v1::DeskService::NewStub(desk().channel);
  DeskListTicketsRequest request;
  request.set_limit(1000);
  std::size_t bytes = 0;
  for (auto _ : state) {
    DeskListTicketsResponse response;
    auto ctx = desk().context();
    if (!stub->ListTickets(ctx.get(), request, &response).ok()) {
      state.SkipWithError("ListTickets failed");
      return;
    }
    bytes = response.ByteSizeLong();
  }
  state.counters["bytes_on_wire"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ListTickets1000_Call)->Unit(benchmark::kMillisecond);

// One change, 200 open watches: time from the change until the last watch has read it.
void BM_WatchFanOut200(benchmark::State &state) {
  constexpr int kWatches = 200;
  auto stub = morvel::care::v1::DeskService::NewStub(desk().channel);
  std::mutex mutex;
  std::condition_variable arrived;
  int received = 0;
  int ready = 0;
  std::vector<std::unique_ptr<grpc::ClientContext>> contexts;
  std::vector<std::thread> readers;
  for (int i = 0; i < kWatches; ++i) {
    contexts.push_back(desk().context());
    readers.emplace_back([&, ctx = contexts.back().get()] {
      auto reader = stub->Watch(ctx, DeskWatchRequest());
      DeskEvent event;
      while (reader->Read(&event)) {
        std::lock_guard lock(mutex);
        if (event.has_ticket()) {
          ++received;
        } else {
          ++ready;
        }
        arrived.notify_all();
      }
      reader->Finish();
    });
  }
  {
    std::unique_lock lock(mutex);
    arrived.wait(lock, [&] { return ready == kWatches; });
  }
  const std::string id = desk().tickets->ids().front();
  for (auto _ : state) {
    {
      std::lock_guard lock(mutex);
      received = 0;
    }
    const auto version = desk().tickets->get(id)->version();
    const auto start = std::chrono::steady_clock::now();
    desk().tickets->change(
        id, version,
        [](Ticket &t, std::int64_t now) {
          TicketEvent *e = t.add_events();
          e->set_text("fan-out");
          setMicros(e->mutable_at(), now);
          return std::string();
        },
        Clock::now());
    std::unique_lock lock(mutex);
    arrived.wait(lock, [&] { return received >= kWatches; });
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  for (auto &ctx : contexts) {
    ctx->TryCancel();
  }
  for (auto &reader : readers) {
    reader.join();
  }
}
BENCHMARK(BM_WatchFanOut200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

BENCHMARK_MAIN();
