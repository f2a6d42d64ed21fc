/*
 * Produces the updater's user-facing sentences, looked up as translations under the context
 * "updater_texts"; without a translation the English source text is used. Values are filled in
 * after the lookup, so translators may reorder the placeholders. Sentences with several values
 * pass them in a single arg() call, which replaces all placeholders in one pass: a "%2" inside the
 * first value is then not mistaken for a placeholder. Byte counts follow the UI locale, build
 * numbers are plain digits.
 */
#include "update/updater_texts.h"

#include "platform/ui_locale.h"
#include "update/https_fetcher.h"

#include <QCoreApplication>

// Every sentence is one whole template for translators; what comes from outside (a platform's
// message, a folder, a value read from a bundle) is an argument, never part of the format.
namespace norvale::updater_texts {

// Turns a transport failure into a sentence about the store or the server. None means there is no
// fitting sentence, and the caller must deal with the failure itself, as httpGet() does by
// rethrowing it.
std::optional<QString> httpFailed(HttpPeer peer, const HttpFailure &failure) {
  // Both variants are written out in full instead of inserting "store" or "server", since other
  // languages may need to inflect the words around it.
  const bool store = peer == HttpPeer::store;
  switch (failure.kind()) {
  case HttpFailure::Kind::timeout:
    return store ? QCoreApplication::translate("updater_texts", "The update store did not answer in time.")
                 : QCoreApplication::translate("updater_texts", "The update server did not answer in time.");
  case HttpFailure::Kind::network:
    return (store ? QCoreApplication::translate("updater_texts", "Cannot reach the update store (%1).")
                  : QCoreApplication::translate("updater_texts", "Cannot reach the update server (%1)."))
        .arg(failure.platformMessage());
  case HttpFailure::Kind::tls:
    return (store
                ? QCoreApplication::translate("updater_texts", "The update store could not be trusted (%1).")
                : QCoreApplication::translate("updater_texts",
                                              "The update server could not be trusted (%1)."))
        .arg(failure.platformMessage());
  case HttpFailure::Kind::status:
    // A status of 503 from the store gives "The update store answered 503."
    return (store ? QCoreApplication::translate("updater_texts", "The update store answered %1.")
                  : QCoreApplication::translate("updater_texts", "The update server answered %1."))
        .arg(failure.status());
  case HttpFailure::Kind::other:
    // The switch has no default, so compilers that check enum switches can point out a kind added
    // later.
    break;
  }
  return std::nullopt;
}

QString notSecureAddress() {
  return QCoreApplication::translate("updater_texts", "The update address is not a secure web address.");
}
QString manifestTooLarge() {
  return QCoreApplication::translate("updater_texts", "The update manifest is too large.");
}
// For failures that are not yet sentences for the user. The message of an UpdateException is
// already complete and is shown without this prefix.
QString checkFailed(const QString &failure) {
  return QCoreApplication::translate("updater_texts", "Cannot check for updates: %1").arg(failure);
}
// One arg() call with both values; chained calls would search a name containing "%2" for
// placeholders again.
QString upToDate(const QString &name, const QString &label) {
  return QCoreApplication::translate("updater_texts", "%1 is up to date (%2).").arg(name, label);
}

QString nothingToInstall() {
  return QCoreApplication::translate("updater_texts",
                                     "There is no newer version in the update store to install.");
}
QString installFailed(const QString &failure) {
  return QCoreApplication::translate("updater_texts", "The update failed: %1").arg(failure);
}
QString downloadTooLarge() {
  return QCoreApplication::translate("updater_texts",
                                     "The download is larger than announced; it was stopped.");
}
// Byte counts can be long, so they are grouped as the UI locale does it: 1048576 reads "1,048,576"
// in US English.
QString downloadIncomplete(qint64 received, qint64 size) {
  return QCoreApplication::translate("updater_texts", "The download is incomplete (%1 of %2 bytes).")
      .arg(uiLocale().toString(received), uiLocale().toString(size));
}
QString checksumMismatch() {
  return QCoreApplication::translate("updater_texts",
                                     "The download does not match its checksum; it was discarded.");
}
// The template ends with the tool's message and adds no full stop.
QString notUnpacked(const QString &toolMessage) {
  return QCoreApplication::translate("updater_texts", "The update could not be unpacked: %1")
      .arg(toolMessage);
}
QString notExactlyOneApp() {
  return QCoreApplication::translate("updater_texts", "The update does not contain exactly one app.");
}
QString otherApp(const QString &found, const QString &bundleId) {
  return QCoreApplication::translate("updater_texts", "The update is for another app (%1), not %2.")
      .arg(found, bundleId);
}
// The build must be converted to a string first. Passed as a number, it would be taken as the
// field width of arg(), and %2 would stay unfilled.
QString otherBuild(const QString &found, qint64 build) {
  return QCoreApplication::translate("updater_texts", "The update is build %1, not the announced build %2.")
      .arg(found, QString::number(build));
}
QString signatureFailed(const QString &toolMessage) {
  return QCoreApplication::translate("updater_texts", "The update failed its signature check: %1")
      .arg(toolMessage);
}
// The key is inserted untranslated, as it is a technical name and not a word of the language.
QString plistKeyMissing(const QString &key) {
  return QCoreApplication::translate("updater_texts", "The update has no %1.").arg(key);
}

QString notInBundle(const QString &name) {
  return QCoreApplication::translate(
             "updater_texts",
             "This copy of %1 is not running from an app bundle, so it cannot update itself.")
      .arg(name);
}
QString moveToApplications(const QString &name) {
  return QCoreApplication::translate("updater_texts",
                                     "Move %1 to Applications first, then open it from there.")
      .arg(name);
}

// %1 occurs twice and both places receive the name; %2 is the folder. The adjacent literals form
// one template, so the spaces at their ends matter.
QString othersCanChange(const QString &name, const QString &folder) {
  return QCoreApplication::translate("updater_texts",
                                     "%1 cannot update itself here: other accounts can change "
                                     "%2. Move %1 to a folder that only you can change.")
      .arg(name, folder);
}

// Contains no words of its own and is therefore joined without a translation: "Demo", "2.1" and
// "57" give "Demo 2.1 (57)".
QString appWithBuild(const QString &name, const QString &version, const QString &build) {
  return name + QLatin1Char(' ') + version + QStringLiteral(" (") + build + QLatin1Char(')');
}
QString lastUpdateNotCompleted(const QString &installed) {
  return QCoreApplication::translate("updater_texts",
                                     "The last update could not be completed; %1 is still installed.")
      .arg(installed);
}
// Differs from lastUpdateNotCompleted() in that nothing is installed any more, so it names the
// place where the app should have been instead of a version.
QString lastUpdateLeftNoApp(const QString &name, const QString &appPath) {
  return QCoreApplication::translate(
             "updater_texts", "The last update could not be completed, and no copy of %1 is left at %2.")
      .arg(name, appPath);
}
// The update itself succeeded here; only the log is missing, so the sentence starts with the good
// news.
QString updatedWithoutLog(const QString &installed) {
  return QCoreApplication::translate("updater_texts",
                                     "%1 was installed, but the update helper could not write its log.")
      .arg(installed);
}
QString swapStillRunning(const QString &name) {
  return QCoreApplication::translate(
             "updater_texts", "An earlier update of %1 is still being installed; try again in a minute.")
      .arg(name);
}

// Takes the running build first and the minimum second, the reverse of serverRequiresBuild(). Both
// are qint64, so a mix-up compiles. For running build 40 and minimum 42 it reads "(build 40,
// minimum 42)".
QString noLongerSupported(qint64 build, qint64 minimum) {
  return QCoreApplication::translate("updater_texts",
                                     "This version is no longer supported (build %1, minimum %2).")
      .arg(QString::number(build), QString::number(minimum));
}
QString buildWithdrawn(qint64 build) {
  return QCoreApplication::translate("updater_texts", "This version (build %1) has been withdrawn.")
      .arg(QString::number(build));
}
// Minimum first, then the running build: 42 and 40 give "The server requires build 42 or newer
// (this is build 40)."
QString serverRequiresBuild(qint64 minimum, qint64 build) {
  return QCoreApplication::translate("updater_texts",
                                     "The server requires build %1 or newer (this is build %2).")
      .arg(QString::number(minimum), QString::number(build));
}
QString serverRefusedVersion() {
  return QCoreApplication::translate("updater_texts", "The server refused this version.");
}
// "2.1", "beta" and 57 give "Version 2.1 beta (57)". An empty channel would leave two spaces
// before the bracket.
QString versionLabel(const QString &version, const QString &channel, qint64 build) {
  return QCoreApplication::translate("updater_texts", "Version %1 %2 (%3)")
      .arg(version, channel, QString::number(build));
}

} // namespace norvale::updater_texts
