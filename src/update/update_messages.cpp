/*
 * Builds plain English sentences by joining fixed pieces with the caller's values. No placeholders
 * are involved, so a percent sign or "%1" inside a platform's or tool's message comes out
 * unchanged. Numbers go through QString::number and therefore carry no digit grouping, whatever
 * the locale. The functions keep no state and can be called in any order.
 */
#include "update/update_messages.h"

namespace norvale::update_messages {

QString notSecureAddress() {
  return QStringLiteral("The update address is not a secure web address.");
}
// For 503 the result is "The update store answered 503."; the closing full stop is a piece of its
// own, after the number.
QString storeAnswered(int status) {
  return QStringLiteral("The update store answered ") + QString::number(status) + QStringLiteral(".");
}
QString manifestTooLarge() {
  return QStringLiteral("The update manifest is too large.");
}
QString storeTimedOut() {
  return QStringLiteral("The update store did not answer in time.");
}
// The platform's text goes between the brackets without a check, so an empty one would leave "()".
QString storeUnreachable(const QString &platformMessage) {
  return QStringLiteral("Cannot reach the update store (") + platformMessage + QStringLiteral(").");
}
QString storeNotTrusted(const QString &platformMessage) {
  return QStringLiteral("The update store could not be trusted (") + platformMessage + QStringLiteral(").");
}
// Adds no full stop: the end of the sentence is whatever failure ends with, so pass a text that is
// already punctuated.
QString checkFailed(const QString &failure) {
  return QStringLiteral("Cannot check for updates: ") + failure;
}
// With the name "Demo" and the label "2.1" this gives "Demo is up to date (2.1)."
QString upToDate(const QString &name, const QString &label) {
  return name + QStringLiteral(" is up to date (") + label + QStringLiteral(").");
}

QString nothingToInstall() {
  return QStringLiteral("There is no newer version in the update store to install.");
}
QString installFailed(const QString &failure) {
  return QStringLiteral("The update failed: ") + failure;
}
QString serverAnswered(int status) {
  return QStringLiteral("The update server answered ") + QString::number(status) + QStringLiteral(".");
}
QString serverTimedOut() {
  return QStringLiteral("The update server did not answer in time.");
}
QString serverUnreachable(const QString &platformMessage) {
  return QStringLiteral("Cannot reach the update server (") + platformMessage + QStringLiteral(").");
}
QString serverNotTrusted(const QString &platformMessage) {
  return QStringLiteral("The update server could not be trusted (") + platformMessage + QStringLiteral(").");
}
QString downloadTooLarge() {
  return QStringLiteral("The download is larger than announced; it was stopped.");
}
// Received comes first, then the expected size: 1000 and 2500 give "(1000 of 2500 bytes)". Both
// are qint64, so the compiler would not notice if a caller swapped them.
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
// found is what the update holds and bundleId what was wanted; swapped, the sentence would still
// read well but say the opposite.
QString otherApp(const QString &found, const QString &bundleId) {
  return QStringLiteral("The update is for another app (") + found + QStringLiteral("), not ") + bundleId +
         QStringLiteral(".");
}
// found stays text, so a value that is not a number can still be shown; only the announced build
// is converted.
QString otherBuild(const QString &found, qint64 build) {
  return QStringLiteral("The update is build ") + found + QStringLiteral(", not the announced build ") +
         QString::number(build) + QStringLiteral(".");
}
QString signatureFailed(const QString &toolMessage) {
  return QStringLiteral("The update failed its signature check: ") + toolMessage;
}
// key is a word within the sentence, so it appears to the user exactly as passed.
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

} // namespace norvale::update_messages
