/*
 * Returns the wording for the update widgets, translated at the moment of the call, so a text
 * already set on a widget stays as it is until it is set again. The strings stand as literals
 * under one context, which lets Qt's translation tools collect them.
 */
#include "update/ui/update_texts.h"

#include "platform/ui_locale.h"

#include <QCoreApplication>

#include <cmath>

namespace norvale::update_texts {

QString progressLine(UpdatePhase phase, std::optional<double> progress) {
  // There is no default case, so a compiler can warn when a new phase lacks a line here.
  switch (phase) {
  case UpdatePhase::idle:
    return QString();
  case UpdatePhase::checking:
    return QCoreApplication::translate("update_texts", "Checking…");
  // Progress is a fraction: 0.42 reads 42, and a missing value reads 0. The last percent sign in
  // the pattern is literal, as no digit follows it.
  case UpdatePhase::downloading:
    // std::lround rounds halves away from zero: 41.5 % reads 42 %.
    return QCoreApplication::translate("update_texts", "Downloading… %1%")
        .arg(uiLocale().toString(qlonglong(std::lround(progress.value_or(0) * 100))));
  case UpdatePhase::verifying:
    return QCoreApplication::translate("update_texts", "Checking the update…");
  case UpdatePhase::installing:
    return QCoreApplication::translate("update_texts", "Restarting…");
  }
  return QString();
}

// Both values go into one arg() call, so a "%2" inside the name is not taken for a placeholder.
// Without a version the name stands alone.
QString available(const QString &name, const std::optional<QString> &version) {
  return version ? QCoreApplication::translate("update_texts", "%1 %2 is available").arg(name, *version)
                 : name;
}
QString later() {
  return QCoreApplication::translate("update_texts", "Later");
}
QString updateNow() {
  return QCoreApplication::translate("update_texts", "Update now");
}
QString ok() {
  return QCoreApplication::translate("update_texts", "OK");
}
QString tryAgain() {
  return QCoreApplication::translate("update_texts", "Try again");
}
QString quit() {
  return QCoreApplication::translate("update_texts", "Quit");
}
QString updateRequired() {
  return QCoreApplication::translate("update_texts", "Update required");
}
QString softwareUpdate() {
  return QCoreApplication::translate("update_texts", "Software update");
}
QString noLongerUsable(const QString &name, const QString &label) {
  return QCoreApplication::translate("update_texts", "%1 %2 can no longer be used.").arg(name, label);
}
// Holds no words to translate, only the name and version with a space between.
QString releaseTitle(const QString &name, const QString &version) {
  return name + QStringLiteral(" ") + version;
}
QString lookingForRelease() {
  return QCoreApplication::translate("update_texts", "Looking for the new version…");
}
QString releaseNotInStore() {
  return QCoreApplication::translate("update_texts",
                                     "The new version is not available from the update store yet.");
}
QString checkForUpdates() {
  return QCoreApplication::translate("update_texts", "Check for Updates…");
}

} // namespace norvale::update_texts
