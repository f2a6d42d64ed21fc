#include "update/updater_texts.h"

#include "update/https_fetcher.h"

namespace norvale::updater_texts {

std::optional<QString> httpFailed(HttpPeer peer, const HttpFailure &failure) {
  const QString who =
      peer == HttpPeer::store ? QStringLiteral("update store") : QStringLiteral("update server");
  switch (failure.kind()) {
  case HttpFailure::Kind::timeout:
    return QStringLiteral("The ") + who + QStringLiteral(" did not answer in time.");
  case HttpFailure::Kind::network:
    return QStringLiteral("Cannot reach the ") + who + QStringLiteral(" (") + failure.platformMessage() +
           QStringLiteral(").");
  case HttpFailure::Kind::tls:
    return QStringLiteral("The ") + who + QStringLiteral(" could not be trusted (") +
           failure.platformMessage() + QStringLiteral(").");
  case HttpFailure::Kind::status:
    return QStringLiteral("The ") + who + QStringLiteral(" answered ") + QString::number(failure.status()) +
           QStringLiteral(".");
  case HttpFailure::Kind::other:
    break;
  }
  return std::nullopt;
}

QString notSecureAddress() {
  return QStringLiteral("The update address is not a secure web address.");
}
QString manifestTooLarge() {
  return QStringLiteral("The update manifest is too large.");
}
QString checkFailed(const QString &failure) {
  return QStringLiteral("Cannot check for updates: ") + failure;
}
QString upToDate(const QString &name, const QString &label) {
  return name + QStringLiteral(" is up to date (") + label + QStringLiteral(").");
}

QString nothingToInstall() {
  return QStringLiteral("There is no newer version in the update store to install.");
}
QString installFailed(const QString &failure) {
  return QStringLiteral("The update failed: ") + failure;
}
QString downloadTooLarge() {
  return QStringLiteral("The download is larger than announced; it was stopped.");
}
QString downloadIncomplete(qint64 received, qint64 size) {
  return QStringLiteral("The download is incomplete (") + QString::number(received) + QStringLiteral(" of ") +
         QString::number(size) + QStringLiteral(" bytes).");
}
QString checksumMismatch() {
  return QStringLiteral("The download does not match its checksum; it was discarded.");
}
QString notUnpacked(const QString &toolMessage) {
  return QStringLiteral("The update could not be unpacked: ") + toolMessage;
}
QString notExactlyOneApp() {
  return QStringLiteral("The update does not contain exactly one app.");
}
QString otherApp(const QString &found, const QString &bundleId) {
  return QStringLiteral("The update is for another app (") + found + QStringLiteral("), not ") + bundleId +
         QStringLiteral(".");
}
QString otherBuild(const QString &found, qint64 build) {
  return QStringLiteral("The update is build ") + found + QStringLiteral(", not the announced build ") +
         QString::number(build) + QStringLiteral(".");
}
QString signatureFailed(const QString &toolMessage) {
  return QStringLiteral("The update failed its signature check: ") + toolMessage;
}
QString plistKeyMissing(const QString &key) {
  return QStringLiteral("The update has no ") + key + QStringLiteral(".");
}

QString notInBundle(const QString &name) {
  return QStringLiteral("This copy of ") + name +
         QStringLiteral(" is not running from an app bundle, so it cannot update itself.");
}
QString moveToApplications(const QString &name) {
  return QStringLiteral("Move ") + name + QStringLiteral(" to Applications first, then open it from there.");
}

QString othersCanChange(const QString &name, const QString &folder) {
  return name + QStringLiteral(" cannot update itself here: other accounts can change ") + folder +
         QStringLiteral(". Move ") + name + QStringLiteral(" to a folder that only you can change.");
}

QString appWithBuild(const QString &name, const QString &version, const QString &build) {
  return name + QLatin1Char(' ') + version + QStringLiteral(" (") + build + QLatin1Char(')');
}
QString lastUpdateNotCompleted(const QString &installed) {
  return QStringLiteral("The last update could not be completed; ") + installed +
         QStringLiteral(" is still installed.");
}
QString lastUpdateLeftNoApp(const QString &name, const QString &appPath) {
  return QStringLiteral("The last update could not be completed, and no copy of ") + name +
         QStringLiteral(" is left at ") + appPath + QStringLiteral(".");
}
QString updatedWithoutLog(const QString &installed) {
  return installed + QStringLiteral(" was installed, but the update helper could not write its log.");
}
QString swapStillRunning(const QString &name) {
  return QStringLiteral("An earlier update of ") + name +
         QStringLiteral(" is still being installed; try again in a minute.");
}

} // namespace norvale::updater_texts
