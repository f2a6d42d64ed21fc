#include "platform/app_paths.h"

#include <QDir>
#include <QtGlobal>

namespace norvale {

QString applicationDataRoot() {
  const QString home = qEnvironmentVariable("HOME");
#if defined(Q_OS_MACOS)
  return home + QStringLiteral("/Library/Application Support");
#else
  // The XDG rule: a relative value is invalid and ignored.
  const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
  if (!dataHome.isEmpty() && QDir::isAbsolutePath(dataHome)) {
    return QDir::cleanPath(dataHome);
  }
  return home + QStringLiteral("/.local/share");
#endif
}

} // namespace norvale
