#include "command_line.h"
#include "commands.h"

#include <httplib.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <pthread.h>
#include <stdexcept>
#include <thread>

namespace norvale::release {

namespace {

constexpr int kDefaultPort = 9443;

// Blocks SIGINT and SIGTERM in every thread, then waits for one of them on a thread of its own
// and stops the server from there (a signal handler may not).
std::thread stopOnSignal(httplib::Server &server) {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  return std::thread([&server, signals] {
    int received = 0;
    sigwait(&signals, &received);
    server.stop();
  });
}

} // namespace

// A local HTTPS update store: the files under --root, over TLS with the PKI's "updates"
// certificate, on 127.0.0.1. Logs every request on the error output; runs until SIGINT/SIGTERM.
// Prints the address it serves on its first output line (useful with --port 0).
int serveCommand(const std::vector<std::string> &args) {
  const CommandLine line(args, {"root", "pki", "port"});
  if (!line.positionals().empty()) {
    throw UsageError("serve takes no file argument");
  }
  const std::filesystem::path root = line.required("root");
  const std::filesystem::path pki = line.required("pki");
  const std::optional<std::string> portText = line.value("port");
  const qint64 port = portText ? parseInteger(*portText, "port") : kDefaultPort;
  if (port < 0 || port > 65535) {
    throw UsageError("--port must be between 0 and 65535");
  }
  if (!std::filesystem::is_directory(root)) {
    throw std::runtime_error(root.string() + " is not a directory");
  }
  const std::string certificate = (pki / "updates.crt").string();
  const std::string key = (pki / "updates.key").string();
  for (const std::string &file : {certificate, key}) {
    if (!std::filesystem::is_regular_file(file)) {
      throw std::runtime_error("no " + file + " (make the PKI with scripts/dev-pki)");
    }
  }

  httplib::SSLServer server(certificate.c_str(), key.c_str());
  if (!server.is_valid()) {
    throw std::runtime_error("cannot load " + certificate + " and " + key);
  }
  if (!server.set_mount_point("/", root.string())) {
    throw std::runtime_error("cannot serve " + root.string());
  }
  server.set_logger([](const httplib::Request &request, const httplib::Response &response) {
    std::fprintf(stderr, "norvale-release serve: %s %s %d %zu bytes (%s)\n", request.method.c_str(),
                 request.path.c_str(), response.status, response.body.size(),
                 request.get_header_value("User-Agent").c_str());
  });

  const int bound =
      port == 0 ? server.bind_to_any_port("127.0.0.1")
                : (server.bind_to_port("127.0.0.1", static_cast<int>(port)) ? static_cast<int>(port) : -1);
  if (bound <= 0) {
    throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port));
  }
  std::printf("serving https://127.0.0.1:%d/ from %s\n", bound, root.string().c_str());
  std::fflush(stdout);

  std::thread stopper = stopOnSignal(server);
  const bool listened = server.listen_after_bind();
  stopper.join();
  return listened ? 0 : 1;
}

} // namespace norvale::release
