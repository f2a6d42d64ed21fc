#pragma once

#include "morvel/care/v1/desk.grpc.pb.h"
#include "morvel/identity/v1/auth.grpc.pb.h"

#include <QByteArray>
#include <QString>

#include <grpcpp/server.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace norvale::test {

// What the server saw of one call.
struct SeenCall {
  std::string method;
  std::multimap<std::string, std::string> metadata;
  std::string peer;
  std::string authority;
  // What was left of the call's deadline when it arrived; none without a deadline.
  std::optional<std::chrono::milliseconds> deadline;

  std::string header(const std::string &name) const {
    auto found = metadata.find(name);
    return found == metadata.end() ? std::string() : found->second;
  }
  bool has(const std::string &name) const { return metadata.count(name) > 0; }
};

// How the server answers; set before the calls it concerns.
struct ServerScript {
  grpc::StatusCode code = grpc::StatusCode::OK;
  std::string message{};
  // Sent as response headers and as trailers.
  std::map<std::string, std::string> headers{};
  std::map<std::string, std::string> trailers{};
  // Unary calls wait until the client gives up.
  bool neverAnswer = false;
  // Unary calls answer this late (sooner when the client gives up).
  std::chrono::milliseconds answerAfter{0};
  // Unary calls answer only once the test calls releaseAnswers() (or the client gives up), so that a
  // test can act while a call is surely still open, however slow the machine.
  bool holdAnswers = false;
  int ticketCount = 3;
  // Watch: events sent, the pause before each, and whether the stream then stays open sending
  // events until cancelled.
  int watchEvents = 1;
  std::chrono::milliseconds watchPause{0};
  bool watchEndless = false;
};

// A small desk and identity server over TLS on 127.0.0.1 for the channel tests, with files of the
// development PKI or of a temporary one. Handlers run on grpc's sync server threads.
class TestDeskServer {
public:
  // certificate and key are PEM file paths; the server listens on an ephemeral port.
  TestDeskServer(const QString &certificateFile, const QString &keyFile);
  ~TestDeskServer();

  int port() const { return port_; }
  // A new script holds answers again until releaseAnswers().
  void setScript(const ServerScript &script);
  void releaseAnswers() { answersReleased_ = true; }
  ServerScript script() const;
  std::vector<SeenCall> seen() const;
  SeenCall lastSeen(const std::string &method) const;
  int watchesOpen() const { return watchesOpen_.load(); }

  // Records the call and applies the script's headers and trailers.
  void note(grpc::ServerContext *context, const std::string &method);

private:
  mutable std::mutex mutex_;
  ServerScript script_;
  std::vector<SeenCall> seen_;
  std::atomic<int> watchesOpen_{0};
  std::atomic<bool> answersReleased_{false};
  std::unique_ptr<grpc::Service> desk_;
  std::unique_ptr<grpc::Service> auth_;
  std::unique_ptr<grpc::Server> server_;
  int port_ = 0;

  friend class DeskServiceImpl;
};

// The development PKI of this build.
QString pkiFile(const QString &name);
QByteArray pkiCa();

} // namespace norvale::test
