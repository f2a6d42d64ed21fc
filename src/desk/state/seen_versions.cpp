/*
 * Keeps a list of ticket ids with the version last seen of each, and beside it a hash index whose
 * entries are iterators into that list, so that lookups and moves need no search. The two hold the
 * same ids, so adding or dropping a ticket must touch both. load() rebuilds them from a text file
 * through parse(), see() updates them in memory, and nothing reaches the disk until save() runs.
 */
#include "desk/state/seen_versions.h"

#include "desk/state/desk_state_log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace norvale {

namespace {

// The first line names the format, so that a later format is never misread as this one.
const QByteArray kHeader = QByteArrayLiteral("norvale-seen-versions 1");

bool isPlainId(const QByteArray &id) {
  if (id.isEmpty() || id.size() > SeenVersions::kMaxIdBytes) {
    return false;
  }
  for (const char c : id) {
    // The cast matters where char is signed: the bytes of UTF-8 letters would be negative there
    // and count as control characters. A line break must be refused, since it ends a record in the
    // file.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      return false;
    }
  }
  return true;
}

} // namespace

QString SeenVersions::fileFor(const QString &dataFolder, const QString &user, const QString &desk) {
  // The separator keeps pairs apart: user "ab" on desk "c" and user "a" on desk "bc" give
  // different keys.
  const QByteArray key = user.toUtf8() + '\n' + desk.toUtf8();
  const QString name =
      QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(32));
  return dataFolder + QStringLiteral("/seen/") + name + QStringLiteral(".txt");
}

SeenVersions::SeenVersions(QString file) : file_(std::move(file)) {}

void SeenVersions::clear() {
  order_.clear();
  index_.clear();
}

void SeenVersions::load() {
  clear();
  QFile file(file_);
  if (!file.exists()) {
    return;
  }
  // Checked before reading: an oversized file is never read into memory.
  if (file.size() > kMaxFileBytes || !file.open(QIODevice::ReadOnly)) {
    qCWarning(deskStateLog) << "the seen tickets are unreadable; every ticket counts as not seen";
    return;
  }
  // One byte beyond the limit is asked for, so that a file that grew after the size check is
  // noticed.
  const QByteArray content = file.read(kMaxFileBytes + 1);
  if (content.size() > kMaxFileBytes || !parse(content)) {
    clear();
    qCWarning(deskStateLog) << "the seen tickets are damaged; every ticket counts as not seen";
  }
}

bool SeenVersions::parse(const QByteArray &content) {
  if (!content.endsWith('\n')) {
    return false; // cut short
  }
  const QList<QByteArray> lines = content.chopped(1).split('\n');
  if (lines.value(0) != kHeader || lines.size() - 1 > kMaxTickets) {
    return false;
  }
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray &line = lines.at(i);
    // Only the first blank separates, so "7 a b" is version 7 of the id "a b".
    const qsizetype blank = line.indexOf(' ');
    bool isNumber = false;
    const qint64 version = line.left(blank).toLongLong(&isNumber);
    const QByteArray id = line.mid(blank + 1);
    if (blank <= 0 || !isNumber || version < 0 || !isPlainId(id) || index_.contains(id.toStdString())) {
      return false;
    }
    order_.emplace_back(id.toStdString(), version);
    index_.emplace(order_.back().first, std::prev(order_.end()));
  }
  return true;
}

bool SeenVersions::save() const {
  if (file_.isEmpty()) {
    return true;
  }
  if (!QDir().mkpath(QFileInfo(file_).path())) {
    qCWarning(deskStateLog) << "cannot create the folder of the seen tickets";
    return false;
  }
  QByteArray content = kHeader + '\n';
  content.reserve(content.size() + qsizetype(order_.size()) * 24);
  for (const auto &[id, version] : order_) {
    content += QByteArray::number(version) + ' ' + QByteArray::fromStdString(id) + '\n';
  }
  QSaveFile file(file_);
  if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
    qCWarning(deskStateLog) << "cannot keep the seen tickets:" << file.errorString();
    return false;
  }
  return true;
}

std::optional<qint64> SeenVersions::seen(const std::string &id) const {
  const auto entry = index_.find(id);
  if (entry == index_.end()) {
    return std::nullopt;
  }
  return entry->second->second;
}

bool SeenVersions::see(const std::string &id, qint64 version) {
  if (!isPlainId(QByteArray::fromStdString(id))) {
    return false; // cannot be written down, so it is not kept
  }
  const auto entry = index_.find(id);
  if (entry == index_.end()) {
    order_.emplace_back(id, version);
    index_.emplace(id, std::prev(order_.end()));
    if (order_.size() > size_t(kMaxTickets)) {
      forgetOldest();
    }
    return true;
  }
  const auto position = entry->second;
  const bool newest = std::next(position) == order_.end();
  const bool newer = version > position->second;
  if (newer) {
    position->second = version;
  }
  // Splicing moves the node without copying it, so the iterator held in index_ stays valid.
  order_.splice(order_.end(), order_, position);
  // A changed order counts as well: with version 5 held, seeing 3 gives false for the last ticket
  // of the list but true for an earlier one.
  return newer || !newest;
}

void SeenVersions::forgetOldest() {
  // The index goes first, because its key is read from the list entry that the next line destroys.
  index_.erase(order_.front().first);
  order_.pop_front();
}

} // namespace norvale
