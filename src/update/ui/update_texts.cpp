#include "update/ui/update_texts.h"

#include <cmath>

namespace norvale::update_texts {

QString progressLine(UpdatePhase phase, std::optional<double> progress) {
  switch (phase) {
  case UpdatePhase::idle:
    return QString();
  case UpdatePhase::checking:
    return QStringLiteral("Checking…");
  case UpdatePhase::downloading:
    // std::lround rounds halves away from zero: 41.5 % reads 42 %.
    return QStringLiteral("Downloading… ") + QString::number(std::lround(progress.value_or(0) * 100)) +
           QStringLiteral("%");
  case UpdatePhase::verifying:
    return QStringLiteral("Checking the update…");
  case UpdatePhase::installing:
    return QStringLiteral("Restarting…");
  }
  return QString();
}

QString available(const QString &name, const std::optional<QString> &version) {
  return version ? name + QStringLiteral(" ") + *version + QStringLiteral(" is available") : name;
}
QString later() {
  return QStringLiteral("Later");
}
QString updateNow() {
  return QStringLiteral("Update now");
}
QString ok() {
  return QStringLiteral("OK");
}
QString tryAgain() {
  return QStringLiteral("Try again");
}
QString quit() {
  return QStringLiteral("Quit");
}
QString updateRequired() {
  return QStringLiteral("Update required");
}
QString noLongerUsable(const QString &name, const QString &label) {
  return name + QStringLiteral(" ") + label + QStringLiteral(" can no longer be used.");
}
QString releaseTitle(const QString &name, const QString &version) {
  return name + QStringLiteral(" ") + version;
}
QString lookingForRelease() {
  return QStringLiteral("Looking for the new version…");
}
QString releaseNotInStore() {
  return QStringLiteral("The new version is not available from the update store yet.");
}
QString checkForUpdates() {
  return QStringLiteral("Check for Updates…");
}

} // namespace norvale::update_texts
