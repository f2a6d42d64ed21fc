#pragma once

#include "update/app_entry.h"
#include "update/release.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

namespace norvale {

// The steps of one installation, in the order the updater runs them. Each fails with an
// UpdateException whose message is shown to the user; other failures pass through as they are.
class ReleaseInstaller {
public:
  // Called after every chunk with the bytes received so far and the announced size.
  using Progress = std::function<void(qint64 received, qint64 size)>;

  virtual ~ReleaseInstaller() = default;

  // The verified archive file.
  virtual QCoro::Task<QString> download(Release release, Progress onProgress) = 0;
  // The unpacked app bundle directory.
  virtual QCoro::Task<QString> unpack(QString archive) = 0;
  // Fails unless the unpacked app is this app in the announced build, validly signed.
  virtual QCoro::Task<> check(QString bundle, AppEntry entry, Release release) = 0;
  // Starts the swap helper, which replaces appPath with bundle once this process has ended.
  virtual QCoro::Task<> handOff(QString appPath, QString bundle) = 0;
};

} // namespace norvale
