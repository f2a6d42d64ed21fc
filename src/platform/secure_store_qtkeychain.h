#pragma once

#include "platform/secure_store.h"

#include <chrono>

namespace norvale {

// The secure store over QtKeychain: the login keychain on macOS, the Secret Service on Linux.
// QtKeychain's plain-text fallback stays off, so without a secure backend every operation fails
// and nothing secret ever lands in a settings file.
class QtKeychainSecureStore : public SecureStore {
public:
  // The name under which the app's items are kept (the keychain's service attribute).
  static constexpr const char *kService = "Norvale";
  // A keychain can stop answering (a locked keyring waiting for a password prompt, a wedged
  // daemon); nothing that waits on it may wait longer than this.
  static constexpr std::chrono::milliseconds kOperationTimeLimit{10'000};

  explicit QtKeychainSecureStore(QString service = QString::fromLatin1(kService),
                                 std::chrono::milliseconds timeLimit = kOperationTimeLimit);

  QCoro::Task<std::optional<QString>> read(QString key) override;
  QCoro::Task<> write(QString key, QString value) override;
  QCoro::Task<> remove(QString key) override;

private:
  QString service_;
  std::chrono::milliseconds timeLimit_;
};

} // namespace norvale
