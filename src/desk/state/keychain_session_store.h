#pragma once

#include "desk/state/saved_session.h"
#include "platform/secure_store.h"

#include <QCoro/QCoroTask>
#include <QSettings>

#include <memory>
#include <optional>

namespace norvale {

// The saved session as one secure-store item holding a compact JSON object. No operation fails:
// a store that is missing, broken or slow reads as holding nothing, and writes to it are dropped.
class KeychainSessionStore {
public:
  static constexpr const char *kKey = "session.v1";

  // Whether a session is saved, noted in the app's settings beside the secure store.
  static constexpr const char *kSavedNoteKey = "session/saved";

  // Keeps the session in the secure store the runner registered for the process.
  KeychainSessionStore();
  explicit KeychainSessionStore(std::shared_ptr<SecureStore> store);
  // The same, noting in `notes` whether a session is saved, so that a start after a sign-out (or the
  // first start) knows that there is none without the keychain's round trip, which on a busy
  // desktop takes longer than drawing the window. Only a note of none is trusted, and only one that
  // this store wrote after the secure store said so: without a note, or with a note of a session,
  // read() asks the secure store. The note is written before a session is saved and after one is
  // deleted, so a failure between the two can only cost a read.
  explicit KeychainSessionStore(std::shared_ptr<QSettings> notes);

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

  void note(bool saved) const;

  std::shared_ptr<SecureStore> store_;
  bool useRegistered_ = false;
  std::shared_ptr<QSettings> notes_;
};

} // namespace norvale
