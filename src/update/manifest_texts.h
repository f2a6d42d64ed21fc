#pragma once

#include <QString>
#include <QtGlobal>

// Every sentence with which an update manifest or its app entry is refused, in one place. A key id
// comes from the document itself, before anything about it is trusted: it is shown through
// shortenedText(oneLineText(...)).
namespace norvale::manifest_texts {

// Also the updater's words for a download over the same bound.
QString tooLarge();
QString notJson();
QString notObject();
QString unknownSchema();
QString incomplete();
QString unknownKey(const QString &keyId);
QString keyNotConfigured();
QString notBase64();
QString keyWrongLength(const QString &keyId);
QString signatureWrongLength();
QString signatureWrong();
QString payloadNotJson();
QString payloadNotObject();
QString payloadUnknownSchema();
QString payloadIncomplete();
QString entryNotReadable(const QString &appId);
QString noLatestRelease();
QString missing(const char *key);
QString invalidSha256();
QString invalidSize();
// Used by whoever checks freshness against the sequence store (the updater, the release tool).
QString olderThanSeen(qint64 seq, qint64 highest);

} // namespace norvale::manifest_texts
