/*
 * Keeps a short list of palette keys in memory and, when given a file name, in a small JSON file.
 * use() and forget() change only the memory, so a change lasts past this object only after save().
 * load() replaces the list with the file's content and accepts it whole or not at all, applying
 * the same isKeepable() test as use().
 */
#include "desk/state/recent_entries.h"

#include "desk/state/desk_state_log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace norvale {

namespace {

const QString kFormat = QStringLiteral("norvale-recent 1");

bool isKeepable(const QString &key) {
  // The length counts UTF-16 units. A full list of 12 keys of 300 units is at most 10,800 bytes of
  // plain UTF-8, well under kMaxFileBytes.
  if (key.isEmpty() || key.size() > RecentEntries::kMaxKeyLength) {
    return false;
  }
  for (const QChar c : key) {
    if (c.category() == QChar::Other_Control) {
      return false;
    }
  }
  return true;
}

} // namespace

QString RecentEntries::fileFor(const QString &dataFolder, const QString &user, const QString &desk) {
  // The line break keeps pairs apart that would otherwise join to the same text, such as "ab" with
  // "c" and "a" with "bc".
  const QByteArray key = user.toUtf8() + '\n' + desk.toUtf8();
  const QString name =
      QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(32));
  return dataFolder + QStringLiteral("/recent/") + name + QStringLiteral(".json");
}

RecentEntries::RecentEntries(QString file) : file_(std::move(file)) {}

void RecentEntries::load() {
  keys_.clear();
  QFile file(file_);
  // A missing file is the normal first start, so it gives an empty list without a warning.
  if (file_.isEmpty() || !file.exists()) {
    return;
  }
  if (file.size() > kMaxFileBytes || !file.open(QIODevice::ReadOnly)) {
    qCWarning(deskStateLog) << "the recent palette entries are unreadable";
    return;
  }
  // Asks for one byte more than allowed, so a file that grew after the size check is noticed
  // below.
  const QByteArray content = file.read(kMaxFileBytes + 1);
  const QJsonDocument document = QJsonDocument::fromJson(content);
  const QJsonValue keys = document.object().value(QStringLiteral("recent"));
  const bool sound = content.size() <= kMaxFileBytes && document.isObject() &&
                     document.object().value(QStringLiteral("format")).toString() == kFormat &&
                     keys.isArray() && keys.toArray().size() <= kMaxEntries;
  if (sound) {
    for (const QJsonValue &key : keys.toArray()) {
      if (!key.isString() || !isKeepable(key.toString()) || keys_.contains(key.toString())) {
        keys_.clear();
        break;
      }
      keys_.append(key.toString());
    }
  }
  // Also catches the loop's early exit: if the second of three keys is bad, the list was emptied
  // and 0 differs from 3.
  if (!sound || keys_.size() != keys.toArray().size()) {
    keys_.clear();
    qCWarning(deskStateLog) << "the recent palette entries are damaged; none are offered";
  }
}

bool RecentEntries::save() const {
  if (file_.isEmpty()) {
    return true;
  }
  if (!QDir().mkpath(QFileInfo(file_).path())) {
    return false;
  }
  const QByteArray content =
      QJsonDocument(QJsonObject{{QStringLiteral("format"), kFormat},
                                {QStringLiteral("recent"), QJsonArray::fromStringList(keys_)}})
          .toJson(QJsonDocument::Compact);
  QSaveFile file(file_);
  if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
    qCWarning(deskStateLog) << "cannot keep the recent palette entries:" << file.errorString();
    return false;
  }
  return true;
}

bool RecentEntries::use(const QString &key) {
  if (!isKeepable(key)) {
    return false;
  }
  // Removed before it is put in front, so a key stands in the list once: using c in a, b, c gives
  // c, a, b.
  keys_.removeAll(key);
  keys_.prepend(key);
  while (keys_.size() > kMaxEntries) {
    keys_.removeLast();
  }
  return true;
}

void RecentEntries::forget(const QString &key) {
  keys_.removeAll(key);
}

} // namespace norvale
