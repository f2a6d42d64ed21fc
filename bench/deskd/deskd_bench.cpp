// How norvale-deskd copes with a full page of tickets, with many open watches, with a page read while
// changes stream in, and with watches opened and dropped in numbers.
#include "demo_seed.h"
#include "desk_service.h"
#include "outage_simulator.h"
#include "ticket_repository.h"
#include "token_store.h"
#include "update_hints.h"
#include "watch_hub.h"

#include <benchmark/benchmark.h>
#include <grpcpp/grpcpp.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <sys/resource.h>

using namespace norvale::deskd;
using namespace morvel::care::v1;

namespace {

constexpr int kWatchesPerToken = 16;

std::string readFile(const std::filesystem::path &file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Resident memory of this process in KiB.
long residentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) {
      return std::stol(line.substr(6));
    }
  }
  return -1;
}

// A seeded desk service on an ephemeral TLS port, and a signed-in dispatcher's token.
struct Desk {
  std::filesystem::path dir;
  std::unique_ptr<TokenStore> tokens;
  std::unique_ptr<TicketRepository> tickets;
  std::unique_ptr<UpdateHints> hints;
  WatchHub hub{WatchLimits{16, 4000}};
  std::unique_ptr<norvale::deskd::DeskService> service;
  std::unique_ptr<grpc::Server> server;
  std::string address;
  std::shared_ptr<grpc::ChannelCredentials> credentials;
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
    address = "127.0.0.1:" + std::to_string(port);
    credentials = grpc::SslCredentials(trust);
    channel = grpc::CreateCustomChannel(address, credentials, args);
    token = newToken();
  }
  // A connection of its own, as each app has: gRPC would otherwise share one between channels.
  std::shared_ptr<grpc::Channel> ownChannel(int number) const {
    grpc::ChannelArguments args;
    args.SetSslTargetNameOverride("desk.norvale.test");
    args.SetInt("norvale.bench.connection", number);
    return grpc::CreateCustomChannel(address, credentials, args);
  }
  ~Desk() {
    hub.endAll(grpc::Status(grpc::StatusCode::UNAVAILABLE, "done"));
    server->Shutdown(std::chrono::system_clock::now() + std::chrono::seconds(1));
    server->Wait();
    std::filesystem::remove_all(dir);
  }
  std::string newToken() { return tokens->issue("acc-dana", true, Clock::now()).token; }
  std::unique_ptr<grpc::ClientContext> context(const std::string &as) const {
    auto ctx = std::make_unique<grpc::ClientContext>();
    ctx->AddMetadata("authorization", "Bearer " + as);
    return ctx;
  }
  std::unique_ptr<grpc::ClientContext> context() const { return context(token); }
  // One stored change of the ticket, announced to every watch.
  void change(const std::string &id, const std::string &text) {
    for (;;) {
      const auto version = tickets->get(id)->version();
      const ChangeResult result = tickets->change(
          id, version,
          [&text](Ticket &t, std::int64_t now) {
            TicketEvent *e = t.add_events();
            e->set_text(text);
            setMicros(e->mutable_at(), now);
            return std::string();
          },
          Clock::now(), kStateChangeLimits);
      if (result.outcome != ChangeOutcome::Stale) {
        return;
      }
    }
  }
};

Desk &desk() {
  static Desk instance;
  return instance;
}

// Open watches read by gRPC's callback threads, not one thread each, so that thousands fit. They run
// in this process, on the server's cores: each keeps an event as the bytes that arrived and looks
// only at which kind it is, and the waiting thread is woken once, when what it waits for is there.
// Decoding every event here would charge the server with what thousands of apps each do on their
// own machine.
class Watchers {
public:
  explicit Watchers(int count) : count_(count) {
    // One app per token: its own token, connection and up to 16 watches.
    std::string token;
    for (int i = 0; i < count; ++i) {
      if (i % kWatchesPerToken == 0) {
        token = desk().newToken();
        channels_.push_back(desk().ownChannel(i / kWatchesPerToken));
      }
      watches_.push_back(std::make_unique<Watch>(*this, *channels_.back(), token));
    }
    std::unique_lock lock(mutex_);
    arrived_.wait(lock, [&] { return ready_ == count_; });
  }
  ~Watchers() {
    for (auto &watch : watches_) {
      watch->context.TryCancel();
    }
    std::unique_lock lock(mutex_);
    arrived_.wait(lock, [&] { return done_ == count_; });
  }
  void resetReceived() {
    std::lock_guard lock(mutex_);
    received_ = 0;
  }
  void awaitReceived(int count) {
    std::unique_lock lock(mutex_);
    awaited_ = count;
    arrived_.wait(lock, [&] { return received_ >= count; });
    awaited_ = 0;
  }
  // The same, giving up after `timeout`; returns how many arrived.
  int awaitReceived(int count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    awaited_ = count;
    arrived_.wait_for(lock, timeout, [&] { return received_ >= count; });
    awaited_ = 0;
    return received_;
  }
  // Resyncs beyond the first of each watch: events a watch lost because it fell behind.
  int resyncs() {
    std::lock_guard lock(mutex_);
    return ready_ - count_;
  }

private:
  // The method as generated code names it, read as bytes.
  static const grpc::internal::RpcMethod &watchMethod() {
    static const grpc::internal::RpcMethod method("/morvel.care.v1.DeskService/Watch",
                                                  grpc::internal::RpcMethod::SERVER_STREAMING);
    return method;
  }
  // A DeskEvent starts with the tag of its one field: 1 (a ticket, length-delimited) or 2 (resync).
  static bool isTicket(const grpc::ByteBuffer &event) {
    std::vector<grpc::Slice> slices;
    return event.Dump(&slices).ok() && !slices.empty() && slices.front().size() > 0 &&
           slices.front().begin()[0] == 0x0a;
  }

  struct Watch : grpc::ClientReadReactor<grpc::ByteBuffer> {
    Watchers &owner;
    grpc::ClientContext context;
    grpc::ByteBuffer event;
    Watch(Watchers &watchers, grpc::Channel &channel, const std::string &token) : owner(watchers) {
      context.AddMetadata("authorization", "Bearer " + token);
      grpc::internal::ClientCallbackReaderFactory<grpc::ByteBuffer>::Create(&channel, watchMethod(), &context,
                                                                            &request, this);
      StartRead(&event);
      StartCall();
    }
    void OnReadDone(bool ok) override {
      if (!ok) {
        return;
      }
      bool wake = false;
      {
        std::lock_guard lock(owner.mutex_);
        if (isTicket(event)) {
          wake = ++owner.received_ == owner.awaited_;
        } else {
          wake = ++owner.ready_ == owner.count_;
        }
      }
      if (wake) {
        owner.arrived_.notify_all();
      }
      StartRead(&event);
    }
    void OnDone(const grpc::Status &) override {
      bool wake = false;
      {
        std::lock_guard lock(owner.mutex_);
        wake = ++owner.done_ == owner.count_;
      }
      if (wake) {
        owner.arrived_.notify_all();
      }
    }
    DeskWatchRequest request;
  };

  const int count_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  int ready_ = 0;
  int received_ = 0;
  int awaited_ = 0;
  int done_ = 0;
  std::vector<std::shared_ptr<grpc::Channel>> channels_;
  std::vector<std::unique_ptr<Watch>> watches_;
};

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

// The whole call as the app makes it: gRPC over TLS on loopback, token check included. Argument 1:
// a change is stored every 10 ms meanwhile; argument 2: the same, announced to 200 open watches.
void BM_ListTickets1000_Call(benchmark::State &state) {
  const bool underChanges = state.range(0) >= 1;
  std::unique_ptr<Watchers> watchers;
  std::atomic<bool> stop{false};
  std::thread changer;
  if (state.range(0) == 2) {
    watchers = std::make_unique<Watchers>(200);
  }
  if (underChanges) {
    changer = std::thread([&] {
      const std::vector<std::string> ids = desk().tickets->ids();
      for (std::size_t i = 0; !stop; ++i) {
        desk().change(ids[i % ids.size()], "a change while the page is read");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
  }
  auto stub = morvel::care::v1::DeskService::NewStub(desk().channel);
  DeskListTicketsRequest request;
  request.set_limit(1000);
  std::vector<double> millis;
  std::size_t bytes = 0;
  for (auto _ : state) {
    DeskListTicketsResponse response;
    auto ctx = desk().context();
    const auto start = std::chrono::steady_clock::now();
    if (!stub->ListTickets(ctx.get(), request, &response).ok()) {
      state.SkipWithError("ListTickets failed");
      break;
    }
    millis.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    bytes = response.ByteSizeLong();
  }
  stop = true;
  if (changer.joinable()) {
    changer.join();
  }
  std::sort(millis.begin(), millis.end());
  if (!millis.empty()) {
    state.counters["p50_ms"] = millis[millis.size() / 2];
    state.counters["p99_ms"] = millis[std::min(millis.size() - 1, millis.size() * 99 / 100)];
  }
  state.counters["bytes_on_wire"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ListTickets1000_Call)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(300);

// One change, N open watches: time from the change until the last watch has read it. change_ms: until
// the change returned, which includes the server's pushes to every watch.
void BM_WatchFanOut(benchmark::State &state) {
  const int watches = static_cast<int>(state.range(0));
  Watchers watchers(watches);
  const std::string id = desk().tickets->ids().front();
  double changeMillis = 0;
  for (auto _ : state) {
    watchers.resetReceived();
    const auto start = std::chrono::steady_clock::now();
    desk().change(id, "fan-out");
    changeMillis +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    watchers.awaitReceived(watches);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["change_ms"] = changeMillis / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WatchFanOut)
    ->Arg(200)
    ->Arg(2000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

// 300 watches opened and dropped (half at once, half after their first event), then 30 notes of
// 2 000 characters: what the process (server and clients) holds afterwards compared with before.
void BM_WatchChurnMemory(benchmark::State &state) {
  auto stub = morvel::care::v1::DeskService::NewStub(desk().channel);
  const std::string id = desk().tickets->ids().back();
  const std::string longNote(2000, 'x');
  desk().change(id, longNote); // warm up
  long before = 0;
  long after = 0;
  for (auto _ : state) {
    before = residentKiB();
    std::string token;
    for (int i = 0; i < 300; ++i) {
      if (i % kWatchesPerToken == 0) {
        token = desk().newToken();
      }
      auto ctx = desk().context(token);
      auto reader = stub->Watch(ctx.get(), DeskWatchRequest());
      DeskEvent event;
      if (i % 2 == 1) {
        reader->Read(&event);
      }
      ctx->TryCancel();
      while (reader->Read(&event)) {
      }
      reader->Finish();
    }
    for (int i = 0; i < 30; ++i) {
      desk().change(id, longNote);
    }
    after = residentKiB();
  }
  state.counters["rss_before_kib"] = static_cast<double>(before);
  state.counters["rss_growth_kib"] = static_cast<double>(after - before);
  state.counters["watches_left"] = static_cast<double>(desk().hub.size());
}
BENCHMARK(BM_WatchChurnMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval &t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A simulated outage of 5 s at the given rate of new tickets (argument 1), watched by as many apps as
// argument 2 (none: the server's storing and announcing alone), on the shared desk (last, since it grows the
// desk). took_ms against 5 000: whether the outage kept pace; cpu_ms_per_1k: the process's CPU (the server's
// storing and announcing, and the watching clients' reads) per 1 000 new tickets; lost: announcements a watch
// missed because it fell behind (0 when it kept up).
void BM_OutageStorm(benchmark::State &state) {
  const OutagePlan plan{static_cast<int>(state.range(0)), std::chrono::seconds(5)};
  const int watches = static_cast<int>(state.range(1));
  Watchers watchers(watches);
  OutageTally tally;
  double cpu = 0;
  int received = 0;
  for (auto _ : state) {
    watchers.resetReceived();
    OutageSimulator outage(*desk().tickets, plan, 11);
    const double cpuBefore = cpuSeconds();
    outage.start();
    if (!outage.waitUntilOver(plan.duration * 4)) {
      state.SkipWithError("the outage did not end");
      break;
    }
    tally = outage.tally();
    const int announced = static_cast<int>(tally.opened + tally.changed);
    received = watchers.awaitReceived(announced * watches, std::chrono::seconds(10));
    cpu = cpuSeconds() - cpuBefore;
    state.SetIterationTime(static_cast<double>(tally.took.count()) / 1000.0);
    state.counters["lost"] = static_cast<double>(announced * watches - received);
  }
  state.counters["new_tickets"] = static_cast<double>(tally.opened);
  state.counters["changes"] = static_cast<double>(tally.changed);
  state.counters["took_ms"] = static_cast<double>(tally.took.count());
  state.counters["cpu_ms_per_1k"] = cpu * 1000.0 * 1000.0 / static_cast<double>(std::max(1LL, tally.opened));
  state.counters["resyncs"] = static_cast<double>(watchers.resyncs());
}
BENCHMARK(BM_OutageStorm)
    ->Args({1000, 0})
    ->Args({300, 10})
    ->Args({1000, 1})
    ->Args({1000, 10})
    ->Args({2000, 1})
    ->Args({2000, 10})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

BENCHMARK_MAIN();
