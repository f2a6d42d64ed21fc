#pragma once

#include "platform/secure_store.h"

#include <QCoro/QCoroTimer>
#include <QMap>
#include <QTimer>

#include <chrono>

namespace norvale::test {

// An in-memory secure store. Every operation waits one turn of the event loop, as the real one
// does, and can be made to fail.
class FakeSecureStore : public SecureStore {
public:
  QMap<QString, QString> items;
  bool failing = false;
  int reads = 0;
  int writes = 0;
  int removes = 0;

  QCoro::Task<std::optional<QString>> read(QString key) override {
    ++reads;
    co_await turn();
    if (items.contains(key)) {
      co_return items.value(key);
    }
    co_return std::nullopt;
  }

  QCoro::Task<> write(QString key, QString value) override {
    ++writes;
    co_await turn();
    items.insert(key, value);
  }

  QCoro::Task<> remove(QString key) override {
    ++removes;
    co_await turn();
    items.remove(key);
  }

private:
  QCoro::Task<> turn() {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(std::chrono::milliseconds{0});
    co_await timer;
    if (failing) {
      throw SecureStoreError("fake secure store failure");
    }
  }
};

} // namespace norvale::test
