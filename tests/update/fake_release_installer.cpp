/*
 * Each stage first calls step(), which logs its name and the updater's phase before it may throw,
 * so a failing stage is recorded but yields no result.
 */
#include "fake_release_installer.h"

#include "update/update_exception.h"
#include "update/updater.h"

#include <stdexcept>
#include <utility>

namespace norvale::test {

FakeReleaseInstaller::FakeReleaseInstaller(std::shared_ptr<Log> log, const Updater *const *updater)
    : log_(std::move(log)), updater_(updater) {}

QCoro::Task<QString> FakeReleaseInstaller::download(Release release, Progress onProgress) {
  step(QStringLiteral("download"));
  // Each chunk counts as half of zipSize: 2 chunks report half and then all of it, while 4 chunks
  // make size twice zipSize.
  const qint64 size = release.zipSize * log_->chunks / 2;
  for (int chunk = 1; chunk <= log_->chunks; ++chunk) {
    onProgress(size * chunk / log_->chunks, size);
    // Read right after the report, so it shows what the updater made of this chunk.
    log_->progressSeen.push_back((*updater_)->progress());
  }
  co_return QStringLiteral("archive");
}

QCoro::Task<QString> FakeReleaseInstaller::unpack(QString) {
  step(QStringLiteral("unpack"));
  log_->progressSeen.push_back((*updater_)->progress());
  co_return QStringLiteral("bundle");
}

QCoro::Task<> FakeReleaseInstaller::check(QString, AppEntry, Release) {
  step(QStringLiteral("check"));
  co_return;
}

QCoro::Task<> FakeReleaseInstaller::handOff(QString appPath, QString) {
  step(QStringLiteral("handOff"));
  // Stays empty when step() throws.
  log_->appPath = appPath;
  co_return;
}

void FakeReleaseInstaller::step(const QString &name) {
  log_->steps.push_back(name);
  log_->phasesSeen.push_back((*updater_)->phase());
  if (log_->failAt == name) {
    if (log_->failWithOther) {
      throw std::runtime_error("disk full");
    }
    throw UpdateException(QStringLiteral("The download is incomplete (1 of 2 bytes)."));
  }
}

} // namespace norvale::test
