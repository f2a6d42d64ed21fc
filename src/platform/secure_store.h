#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

namespace norvale {

// A failed or timed-out operation of the secure store. Its text never holds a stored value.
class SecureStoreError : public std::runtime_error {
public:
  explicit SecureStoreError(const std::string &message, bool timedOut = false)
      : std::runtime_error(message), timedOut_(timedOut) {}

  // The store gave no answer within its time limit (as opposed to answering with an error).
  bool timedOut() const { return timedOut_; }

private:
  bool timedOut_;
};

// The OS's secure storage for small secrets, one text item per key. Every operation finishes: a
// store that stops answering fails with SecureStoreError instead of holding up its caller.
class SecureStore {
public:
  virtual ~SecureStore() = default;

  // The item's text, or none when there is no such item. Fails with SecureStoreError.
  virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
  // Stores the text under the key, replacing what was there. Fails with SecureStoreError.
  virtual QCoro::Task<> write(QString key, QString value) = 0;
  // Deletes the item; a missing item counts as deleted. Fails with SecureStoreError.
  virtual QCoro::Task<> remove(QString key) = 0;

  // The store the runner registered for this process, or null before that (and in programs
  // that never register one): its users then behave as if the store held nothing.
  static std::shared_ptr<SecureStore> registered();
  static void registerStore(std::shared_ptr<SecureStore> store);
};

} // namespace norvale
