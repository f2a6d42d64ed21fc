#include "server.h"

#include "account_store.h"
#include "demo_seed.h"
#include "desk_service.h"
#include "identity_service.h"
#include "messages.h"
#include "outage_simulator.h"
#include "simulator.h"
#include "text_limits.h"
#include "ticket_repository.h"
#include "update_hints.h"
#include "watch_hub.h"

#include <google/protobuf/stubs/logging.h>
#include <grpcpp/grpcpp.h>

#include <csignal>
#include <ctime>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>

namespace norvale::deskd {

namespace {

// Open calls get this long to finish on shutdown before they are cancelled.
constexpr std::chrono::seconds kShutdownGrace{2};
// The app pings every 30 s while calls are open; accept pings as often as every 10 s without
// counting them as abuse. Our own pings find dead clients of long watches.
constexpr int kMinClientPingIntervalMs = 10000;
constexpr int kServerPingIntervalMs = 60000;
constexpr int kServerPingTimeoutMs = 20000;
// What one connection may cost before it does any work: its TLS handshake must finish within 10 s,
// the headers of one request may hold 16 KiB, and a connection without calls is closed after five
// minutes (the app opens a new one when it needs it).
constexpr int kHandshakeTimeoutMs = 10000;
constexpr int kMaxMetadataBytes = 16 * 1024;
constexpr int kMaxIdleConnectionMs = 5 * 60 * 1000;

// Protobuf logs every string it refuses as not UTF-8. That is the caller's mistake, answered with a
// status; a log line per bad request would let anyone fill the log.
void quietProtobufLog(google::protobuf::LogLevel level, const char *, int, const std::string &message) {
  if (level >= google::protobuf::LOGLEVEL_FATAL) {
    std::cerr << "norvale-deskd: protobuf: " << message << std::endl;
  }
}

std::string readFile(const std::filesystem::path &file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    throw std::runtime_error("cannot read " + file.string());
  }
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::shared_ptr<grpc::ServerCredentials> tlsFrom(const std::filesystem::path &pki, const std::string &name) {
  grpc::SslServerCredentialsOptions options;
  options.pem_key_cert_pairs.push_back({readFile(pki / (name + ".key")), readFile(pki / (name + ".crt"))});
  return grpc::SslServerCredentials(options);
}

std::string hostPort(const std::string &host, int port) {
  const bool ipv6 = host.find(':') != std::string::npos;
  return (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::unique_ptr<grpc::Server> start(grpc::Service &service, const std::string &host, int port,
                                    const std::shared_ptr<grpc::ServerCredentials> &credentials,
                                    int &boundPort) {
  grpc::ServerBuilder builder;
  builder.AddListeningPort(hostPort(host, port), credentials, &boundPort);
  builder.RegisterService(&service);
  builder.SetMaxReceiveMessageSize(kMaxRequestBytes);
  // The app never compresses. A compressed request is refused before it is inflated, so a small body
  // cannot make the server unpack a huge one.
  builder.SetCompressionAlgorithmSupportStatus(GRPC_COMPRESS_DEFLATE, false);
  builder.SetCompressionAlgorithmSupportStatus(GRPC_COMPRESS_GZIP, false);
  builder.AddChannelArgument(GRPC_ARG_MAX_METADATA_SIZE, kMaxMetadataBytes);
  builder.AddChannelArgument(GRPC_ARG_SERVER_HANDSHAKE_TIMEOUT_MS, kHandshakeTimeoutMs);
  builder.AddChannelArgument(GRPC_ARG_MAX_CONNECTION_IDLE_MS, kMaxIdleConnectionMs);
  builder.AddChannelArgument(GRPC_ARG_HTTP2_MIN_RECV_PING_INTERVAL_WITHOUT_DATA_MS, kMinClientPingIntervalMs);
  builder.AddChannelArgument(GRPC_ARG_KEEPALIVE_PERMIT_WITHOUT_CALLS, 1);
  builder.AddChannelArgument(GRPC_ARG_HTTP2_MAX_PING_STRIKES, 0);
  builder.AddChannelArgument(GRPC_ARG_KEEPALIVE_TIME_MS, kServerPingIntervalMs);
  builder.AddChannelArgument(GRPC_ARG_KEEPALIVE_TIMEOUT_MS, kServerPingTimeoutMs);
  auto server = builder.BuildAndStart();
  if (!server || boundPort == 0) {
    throw std::runtime_error("cannot listen on " + hostPort(host, port));
  }
  return server;
}

} // namespace

int serve(const ServeOptions &options) {
  // Blocked before any thread starts, so every thread inherits the mask and only sigtimedwait below
  // sees the signals.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  google::protobuf::SetLogHandler(quietProtobufLog);

  const DataDir dir(options.data);
  if (!dir.isSeeded()) {
    const auto accounts = seedDemo(dir, Clock::now());
    std::cout << "Seeded a demo desk in " << dir.root().string() << "\n" << demoAccountsText(accounts);
  }

  AccountStore accounts(dir.database());
  TokenStore tokens(dir.database(), options.tokens);
  TicketRepository tickets(dir.database());
  UpdateHints hints(dir.database());
  WatchHub hub(options.watches);
  tickets.setListener([&hub](const morvel::care::v1::Ticket &ticket) { hub.publish(ticket); });
  DeskService desk(tokens, tickets, hub, hints);
  IdentityService identity(accounts, tokens, hub, hints);

  int deskPort = 0;
  int identityPort = 0;
  auto deskServer = start(desk, options.listen, options.deskPort, tlsFrom(options.pki, "desk"), deskPort);
  auto identityServer =
      start(identity, options.listen, options.identityPort, tlsFrom(options.pki, "keyvane"), identityPort);

  const std::uint32_t seed = options.simulateSeed.value_or(std::random_device{}());
  Simulator simulator(tickets, seed);
  if (options.simulate) {
    simulator.start();
  }
  std::optional<OutageSimulator> outage;
  if (options.outage) {
    outage.emplace(tickets, *options.outage, seed);
    outage->start([&hub] { return hub.size() > 0; },
                  [](const OutageTally &tally) {
                    std::cout << "outage over: " << tally.opened << " new tickets and " << tally.changed
                              << " changes in " << tally.took.count() << " ms" << std::endl;
                  });
    std::cout << "outage " << outage->incidentKey() << " (" << outage->subject()
              << "): " << options.outage->rate << " new tickets a second for "
              << options.outage->duration.count() << " s, from when the desk is first watched" << std::endl;
  }
  if (options.simulate || options.outage) {
    // Printed also when drawn at random, so that a run worth repeating can be repeated.
    std::cout << "simulating with seed " << seed << std::endl;
  }
  std::cout << "listening desk=" << hostPort(options.listen, deskPort)
            << " identity=" << hostPort(options.listen, identityPort) << std::endl;

  const long sweepMs = static_cast<long>(options.sweepInterval.count());
  const timespec sweep{sweepMs / 1000, (sweepMs % 1000) * 1000000};
  for (;;) {
    const int signal = sigtimedwait(&stopSignals, nullptr, &sweep);
    if (signal == SIGINT || signal == SIGTERM) {
      break;
    }
    try {
      const TimePoint now = Clock::now();
      hub.endLapsed([&tokens, now](const Bytes &hash) { return tokens.isLive(hash, now); });
      tokens.purgeExpired(now);
    } catch (const std::exception &error) {
      std::cerr << "norvale-deskd: token sweep failed: " << error.what() << std::endl;
    }
  }

  simulator.stop();
  if (outage) {
    outage->stop();
  }
  hub.endAll(grpc::Status(grpc::StatusCode::UNAVAILABLE, messages::kShuttingDown));
  const auto deadline = std::chrono::system_clock::now() + kShutdownGrace;
  deskServer->Shutdown(deadline);
  identityServer->Shutdown(deadline);
  deskServer->Wait();
  identityServer->Wait();
  std::cout << "stopped" << std::endl;
  return 0;
}

} // namespace norvale::deskd
