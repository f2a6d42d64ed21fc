#pragma once

#include "desk/state/saved_session.h"
#include "platform/secure_store.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace norvale {

// The saved session as one secure-store item holding a compact JSON object. No operation fails:
// a store that is missing, broken or slow reads as holding nothing, and writes to it are dropped.
class KeychainSessionStore {
public:
  static constexpr const char *kKey = "session.v1";

  // Keeps the session in the secure store the runner registered for the process.
  KeychainSessionStore();
  explicit KeychainSessionStore(std::shared_ptr<SecureStore> store);

  // The saved session, or none when there is none or the entry is unreadable; an unreadable entry
  // is left where it is (the next successful sign-in replaces it).
  QCoro::Task<std::optional<SavedSession>> read();
  QCoro::Task<> write(SavedSession session);
  QCoro::Task<> clear();

  // {"username":…,"token":…,"identity":…,"signInName":…}: compact, members in this order.
  static QString encode(const SavedSession &session);
  static std::optional<SavedSession> decode(const QString &text);

private:
  std::shared_ptr<SecureStore> store() const;

  std::shared_ptr<SecureStore> store_;
  bool useRegistered_ = false;
};

} // namespace norvale
