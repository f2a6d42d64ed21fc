/*
 * Builds the refusal sentences, each looked up in the installed translations at the moment of the
 * call, under the one context "manifest_texts". Values are put in after the lookup, so a
 * translation has to keep the same %1 and %2 markers. The context and the sentences are written
 * out as literals in every call because Qt's extraction tool collects them from the source.
 */
#include "update/manifest_texts.h"

#include "platform/outside_text.h"

#include <QCoreApplication>

namespace norvale::manifest_texts {

QString tooLarge() {
  return QCoreApplication::translate("manifest_texts", "The update manifest is too large.");
}
QString notJson() {
  return QCoreApplication::translate("manifest_texts", "The update manifest is not valid JSON.");
}
QString notObject() {
  return QCoreApplication::translate("manifest_texts", "The update manifest is not an object.");
}
QString unknownSchema() {
  return QCoreApplication::translate("manifest_texts", "The update manifest has an unknown schema.");
}
QString incomplete() {
  return QCoreApplication::translate("manifest_texts", "The update manifest is incomplete.");
}
// The id is first brought onto one line and then shortened, so the length limit applies to the
// text as it will be shown.
QString unknownKey(const QString &keyId) {
  return QCoreApplication::translate("manifest_texts",
                                     "The update manifest is signed with an unknown key (%1).")
      .arg(shortenedText(oneLineText(keyId)));
}
QString keyNotConfigured() {
  return QCoreApplication::translate(
      "manifest_texts", "The update signing key is not configured in this build; updates are refused.");
}
// Shared by the three decodings of the verifier: the trusted key, the signature and the payload.
QString notBase64() {
  return QCoreApplication::translate("manifest_texts", "The update manifest is not valid base64.");
}
// Concerns the key table of the verifier, not the document: the id has already been found there
// when this is raised.
QString keyWrongLength(const QString &keyId) {
  return QCoreApplication::translate("manifest_texts", "The trusted key %1 is not 32 bytes.")
      .arg(shortenedText(oneLineText(keyId)));
}
QString signatureWrongLength() {
  return QCoreApplication::translate("manifest_texts", "The update signature has the wrong length.");
}
QString signatureWrong() {
  return QCoreApplication::translate("manifest_texts",
                                     "The update manifest signature is wrong; it was not trusted.");
}
// The payload sentences mirror those for the outer document, so a message tells which of the two
// layers was refused.
QString payloadNotJson() {
  return QCoreApplication::translate("manifest_texts", "The update payload is not valid JSON.");
}
QString payloadNotObject() {
  return QCoreApplication::translate("manifest_texts", "The update payload is not an object.");
}
QString payloadUnknownSchema() {
  return QCoreApplication::translate("manifest_texts", "The update payload has an unknown schema.");
}
QString payloadIncomplete() {
  return QCoreApplication::translate("manifest_texts", "The update payload is incomplete.");
}
QString entryNotReadable(const QString &appId) {
  return QCoreApplication::translate("manifest_texts", "The entry for %1 is not readable.").arg(appId);
}
QString noLatestRelease() {
  return QCoreApplication::translate("manifest_texts", "The app has no latest release.");
}
// key is the JSON member name as the code spells it; the readers also use this sentence for a
// member that is present but has the wrong type.
QString missing(const char *key) {
  return QCoreApplication::translate("manifest_texts", "The manifest is missing \"%1\".")
      .arg(QString::fromUtf8(key));
}
QString invalidSha256() {
  return QCoreApplication::translate("manifest_texts", "The release has no valid sha256.");
}
QString invalidSize() {
  return QCoreApplication::translate("manifest_texts", "The release has no valid size.");
}
// A seq of 7 after a highest of 9 reads "(7 < 9)". QString::number writes plain digits without
// group separators.
QString olderThanSeen(qint64 seq, qint64 highest) {
  return QCoreApplication::translate(
             "manifest_texts",
             "The update manifest is older than one already seen (%1 < %2); it was refused.")
      .arg(QString::number(seq), QString::number(highest));
}

} // namespace norvale::manifest_texts
