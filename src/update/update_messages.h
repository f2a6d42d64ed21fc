#pragma once

#include <QString>
#include <QtGlobal>

// Every sentence with which an update check or installation reports to the user, in one place.
// Texts that come from outside (a platform's error, a value read from a bundle) are joined in
// as they are, never used as a format.
namespace norvale::update_messages {

// Checking the update store.
QString notSecureAddress();
QString storeAnswered(int status);
QString manifestTooLarge();
QString storeTimedOut();
QString storeUnreachable(const QString &platformMessage);
QString storeNotTrusted(const QString &platformMessage);
QString checkFailed(const QString &failure);
QString upToDate(const QString &name, const QString &label);

// Installing.
QString nothingToInstall();
QString installFailed(const QString &failure);
QString serverAnswered(int status);
QString serverTimedOut();
QString serverUnreachable(const QString &platformMessage);
QString serverNotTrusted(const QString &platformMessage);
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

} // namespace norvale::update_messages
