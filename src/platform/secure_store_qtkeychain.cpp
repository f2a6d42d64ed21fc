#include "platform/secure_store_qtkeychain.h"

#include "platform/platform_log.h"

#include <QTimer>
#include <qt6keychain/keychain.h>

#include <QCoro/QCoroSignal>

namespace norvale {

namespace {

// On macOS QtKeychain 0.13 keeps items as generic passwords in the file-based login keychain: it
// sets neither kSecAttrSynchronizable (so nothing syncs to other devices) nor
// kSecUseDataProtectionKeychain, and nothing goes to the Secure Enclave. It offers no way to set
// kSecAttrAccessible; items of the login keychain are readable only while that keychain is
// unlocked, which is what the app wants. There is therefore nothing macOS-specific to configure
// here beyond what every platform gets.
void configure(QKeychain::Job &job, const QString &key) {
  job.setKey(key);
  job.setInsecureFallback(false);
  // The job outlives an operation that timed out; it deletes itself whenever it finishes.
  job.setAutoDelete(true);
}

// Starts the job once the caller is waiting and waits for it at most `limit`. True when it
// finished in time; a job that did not is abandoned to finish (and delete itself) on its own.
QCoro::Task<bool> finishWithin(QKeychain::Job *job, std::chrono::milliseconds limit) {
  QTimer::singleShot(0, job, &QKeychain::Job::start);
  const auto finished = co_await qCoro(job, &QKeychain::Job::finished, limit);
  if (!finished) {
    qCWarning(platformLog) << "A secure store job did not finish within" << limit.count()
                           << "ms; it is left to finish on its own.";
  }
  co_return finished.has_value();
}

[[noreturn]] void fail(const char *operation, const QKeychain::Job &job) {
  throw SecureStoreError(std::string("secure store ") + operation +
                         " failed: " + job.errorString().toStdString());
}

[[noreturn]] void timedOut(const char *operation) {
  throw SecureStoreError(std::string("secure store ") + operation + " timed out", true);
}

} // namespace

QtKeychainSecureStore::QtKeychainSecureStore(QString service, std::chrono::milliseconds timeLimit)
    : service_(std::move(service)), timeLimit_(timeLimit) {}

QCoro::Task<std::optional<QString>> QtKeychainSecureStore::read(QString key) {
  auto *job = new QKeychain::ReadPasswordJob(service_);
  configure(*job, key);
  if (!co_await finishWithin(job, timeLimit_)) {
    timedOut("read");
  }
  // Resumed from the job's own finished signal, so it is still alive here.
  if (job->error() == QKeychain::EntryNotFound) {
    co_return std::nullopt;
  }
  if (job->error() != QKeychain::NoError) {
    fail("read", *job);
  }
  co_return job->textData();
}

QCoro::Task<> QtKeychainSecureStore::write(QString key, QString value) {
  auto *job = new QKeychain::WritePasswordJob(service_);
  configure(*job, key);
  job->setTextData(value);
  if (!co_await finishWithin(job, timeLimit_)) {
    timedOut("write");
  }
  if (job->error() != QKeychain::NoError) {
    fail("write", *job);
  }
}

QCoro::Task<> QtKeychainSecureStore::remove(QString key) {
  auto *job = new QKeychain::DeletePasswordJob(service_);
  configure(*job, key);
  if (!co_await finishWithin(job, timeLimit_)) {
    timedOut("remove");
  }
  if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound) {
    fail("remove", *job);
  }
}

} // namespace norvale
