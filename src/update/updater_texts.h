#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace norvale {
class HttpFailure;
}

// Every sentence with which an update check or installation reports to the user, in one place.
// Texts that come from outside (a platform's error, a value read from a bundle) are joined in
// as they are, never used as a format.
namespace norvale::updater_texts {

// Who answers a GET: the store that serves the manifest, the server that serves the archive.
enum class HttpPeer { store, server };
// The sentence for a GET that failed before its body was complete; none for a failure the HTTP
// client could not name, which passes on as it is.
std::optional<QString> httpFailed(HttpPeer peer, const HttpFailure &failure);

// Checking the update store.
QString notSecureAddress();
QString manifestTooLarge();
QString checkFailed(const QString &failure);
QString upToDate(const QString &name, const QString &label);

// Installing.
QString nothingToInstall();
QString installFailed(const QString &failure);
QString downloadTooLarge();
QString downloadIncomplete(qint64 received, qint64 size);
QString checksumMismatch();
QString notUnpacked(const QString &toolMessage);
QString notExactlyOneApp();
QString otherApp(const QString &found, const QString &bundleId);
QString otherBuild(const QString &found, qint64 build);
QString signatureFailed(const QString &toolMessage);
QString plistKeyMissing(const QString &key);

// Where the app runs from.
QString notInBundle(const QString &name);
QString moveToApplications(const QString &name);
QString othersCanChange(const QString &name, const QString &folder);

// What the start of the app found of the last swap.
QString appWithBuild(const QString &name, const QString &version, const QString &build);
QString lastUpdateNotCompleted(const QString &installed);
QString lastUpdateLeftNoApp(const QString &name, const QString &appPath);
QString updatedWithoutLog(const QString &installed);
QString swapStillRunning(const QString &name);

// Why this build may not be used any more, where the manifest or the server gives no reason.
QString noLongerSupported(qint64 build, qint64 minimum);
QString buildWithdrawn(qint64 build);
QString serverRequiresBuild(qint64 minimum, qint64 build);
QString serverRefusedVersion();

// The app's version as the About box and the update screens show it: "Version 1.0.0 beta (42)".
QString versionLabel(const QString &version, const QString &channel, qint64 build);

} // namespace norvale::updater_texts
