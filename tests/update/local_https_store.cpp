/*
 * Serves deliberately awkward answers over TLS from a background thread, so a test can see how a
 * client copes with a peer that stalls, floods or trickles. A test registers handlers with get(),
 * then calls start(), which binds a free port, launches the thread and returns the base address.
 * Handlers run on the server's threads and share the atomic released_ flag with the test's thread.
 * The destructor sets that flag first, which lets a waiting or endless handler return so that the
 * server can stop.
 */
#include "local_https_store.h"

#include <httplib.h>

#include <QtGlobal>

#include <chrono>

namespace norvale::test {

namespace {

// Polls every 10 ms and gives up after 30 s, so a handler ends even if the store is never
// released.
void waitUntilReleased(const LocalHttpsStore &store) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!store.released() && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

} // namespace

// The temporary strings live until the server's constructor returns, so the path pointers stay
// valid while it loads the files. A failed load is not reported here; start() checks for it.
LocalHttpsStore::LocalHttpsStore(const QString &pkiDir)
    : server_(std::make_unique<httplib::SSLServer>(
          (pkiDir + QStringLiteral("/updates.crt")).toStdString().c_str(),
          (pkiDir + QStringLiteral("/updates.key")).toStdString().c_str())) {}

LocalHttpsStore::~LocalHttpsStore() {
  // Must come before stop() and join(): the server thread waits for its handlers, and endless()
  // would otherwise run as long as the client keeps reading.
  released_ = true;
  server_->stop();
  // Without start() there is no thread, and joining an empty one throws.
  if (thread_.joinable()) {
    thread_.join();
  }
}

void LocalHttpsStore::get(const std::string &path, Handler handler) {
  server_->Get(path, std::move(handler));
}

QString LocalHttpsStore::start() {
  // A store that cannot listen must stop the test at once, not leave it waiting for a server.
  if (!server_->is_valid()) {
    qFatal("the local HTTPS store cannot load its certificate");
  }
  const int port = server_->bind_to_any_port("127.0.0.1");
  if (port <= 0) {
    qFatal("the local HTTPS store cannot bind to 127.0.0.1");
  }
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // stop() does nothing to a server that is not running yet, which would then accept forever.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!server_->is_running()) {
    if (std::chrono::steady_clock::now() > giveUp) {
      qFatal("the local HTTPS store did not start listening");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return QStringLiteral("https://127.0.0.1:") + QString::number(port);
}

LocalHttpsStore::Handler LocalHttpsStore::stallAfterHeaders() {
  return [this](const httplib::Request &, httplib::Response &response) {
    // httplib sends the status and headers before it calls the provider, so the client sees a 200
    // and then silence.
    response.set_chunked_content_provider("application/octet-stream",
                                          [this](size_t, httplib::DataSink &sink) {
                                            waitUntilReleased(*this);
                                            sink.done();
                                            return true;
                                          });
  };
}

LocalHttpsStore::Handler LocalHttpsStore::stallBeforeHeaders() {
  return [this](const httplib::Request &, httplib::Response &response) {
    // Nothing is written until the handler returns, so even the status line is held back.
    waitUntilReleased(*this);
    response.set_content("late", "text/plain");
  };
}

LocalHttpsStore::Handler LocalHttpsStore::endless() {
  return [this](const httplib::Request &, httplib::Response &response) {
    response.set_chunked_content_provider("application/octet-stream",
                                          [this](size_t, httplib::DataSink &sink) {
                                            const std::string block(64 * 1024, 'x');
                                            while (!released_ && sink.is_writable()) {
                                              if (!sink.write(block.data(), block.size())) {
                                                // False makes httplib drop the connection instead of
                                                // ending the body properly.
                                                return false;
                                              }
                                            }
                                            sink.done();
                                            return true;
                                          });
  };
}

LocalHttpsStore::Handler LocalHttpsStore::drip(std::chrono::milliseconds every) {
  return [this, every](const httplib::Request &, httplib::Response &response) {
    response.set_chunked_content_provider("application/octet-stream",
                                          [this, every](size_t, httplib::DataSink &sink) {
                                            while (!released_ && sink.is_writable()) {
                                              if (!sink.write("x", 1)) {
                                                return false;
                                              }
                                              // Release is noticed only after this sleep, so
                                              // destroying the store can take up to one interval
                                              // longer.
                                              std::this_thread::sleep_for(every);
                                            }
                                            sink.done();
                                            return true;
                                          });
  };
}

} // namespace norvale::test
