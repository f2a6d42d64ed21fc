#include "update/install_location.h"

#include "platform/app_paths.h"
#include "update/update_messages.h"

#include <QFile>
#include <QStringList>

namespace norvale {

std::optional<QString> appPathFromExecutable(const QString &executablePath) {
  const QStringList parts = executablePath.split(QLatin1Char('/'));
  for (qsizetype i = parts.size() - 1; i >= 0; --i) {
    if (!parts[i].endsWith(QStringLiteral(".app"))) {
      continue;
    }
    if (parts.size() - i - 1 >= 2 && parts[i + 1] == QStringLiteral("Contents")) {
      return parts.mid(0, i + 1).join(QLatin1Char('/'));
    }
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<QString> installLocationProblem(const std::optional<QString> &appPath, const QString &appName,
                                              qint64 processId) {
  if (!appPath) {
    return update_messages::notInBundle(appName);
  }
  if (appPath->startsWith(QStringLiteral("/Volumes/")) ||
      appPath->contains(QStringLiteral("/AppTranslocation/"))) {
    return update_messages::moveToApplications(appName);
  }
  const qsizetype slash = appPath->lastIndexOf(QLatin1Char('/'));
  const QString folder = slash <= 0 ? QStringLiteral("/") : appPath->left(slash);
  QFile probe(folder + QStringLiteral("/.morvel-update-probe-") + QString::number(processId));
  const bool written = probe.open(QIODevice::WriteOnly | QIODevice::Truncate) && probe.write("x", 1) == 1;
  probe.close();
  const bool removed = probe.remove();
  if (!written || !removed) {
    return update_messages::moveToApplications(appName);
  }
  return std::nullopt;
}

QString updateDirFor(const QString &bundleId) {
  return applicationDataRoot() + QLatin1Char('/') + bundleId + QStringLiteral("/update");
}

} // namespace norvale
