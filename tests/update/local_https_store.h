#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class SSLServer;
struct Request;
struct Response;
} // namespace httplib

namespace norvale::test {

// An HTTPS server on 127.0.0.1 with the development PKI's "updates" certificate, for tests that
// need a real TLS peer that misbehaves on purpose (stalls, endless bodies). Handlers run on the
// server's threads; the store stops and joins them when destroyed.
class LocalHttpsStore {
public:
  using Handler = std::function<void(const httplib::Request &, httplib::Response &)>;

  explicit LocalHttpsStore(const QString &pkiDir);
  ~LocalHttpsStore();

  void get(const std::string &path, Handler handler);
  // Starts listening on an ephemeral port; returns the base address "https://127.0.0.1:PORT".
  // Ends the test process when the store cannot listen.
  QString start();

  // Handlers that wait (stall) poll this and return once it is set (the store sets it on stop).
  bool released() const { return released_; }

  // A handler that answers 200 with headers only, then stalls until released.
  Handler stallAfterHeaders();
  // A handler that never answers until released.
  Handler stallBeforeHeaders();
  // A handler that sends data without end until the client goes away or the store stops.
  Handler endless();
  // A handler that sends one byte after another, `every` apart, without end: each wait stays
  // within any limit between chunks.
  Handler drip(std::chrono::milliseconds every);

private:
  std::unique_ptr<httplib::SSLServer> server_;
  std::thread thread_;
  std::atomic<bool> released_{false};
};

} // namespace norvale::test
