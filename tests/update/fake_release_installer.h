#pragma once

#include "update/release_installer.h"
#include "update/update_phase.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace norvale {
class Updater;
}

namespace norvale::test {

// Runs an installation's steps without a store or a disk: it records each step and the updater's
// state at it, reports the download in chunks without a pause, and fails at a step when told.
class FakeReleaseInstaller : public ReleaseInstaller {
public:
  struct Log {
    std::vector<QString> steps;
    std::vector<std::optional<double>> progressSeen;
    std::vector<UpdatePhase> phasesSeen;
    QString appPath;
    std::optional<QString> failAt;
    bool failWithOther = false;
    // Chunks the download reports, one after another without a pause.
    int chunks = 2;
  };

  // updater points to where the updater under test will be, as it is made after its installers'
  // maker.
  FakeReleaseInstaller(std::shared_ptr<Log> log, const Updater *const *updater);

  QCoro::Task<QString> download(Release release, Progress onProgress) override;
  QCoro::Task<QString> unpack(QString archive) override;
  QCoro::Task<> check(QString bundle, AppEntry entry, Release release) override;
  QCoro::Task<> handOff(QString appPath, QString bundle) override;

private:
  void step(const QString &name);

  std::shared_ptr<Log> log_;
  const Updater *const *updater_;
};

} // namespace norvale::test
