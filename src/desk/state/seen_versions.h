#pragma once

#include <QString>

#include <list>
#include <optional>
#include <string>
#include <unordered_map>

namespace norvale {

// What one user has seen of the tickets of one desk: the version of each ticket when the user last
// looked at it, kept in a file of its own so that the marks of changes survive a restart.
//
// Bounded: only the kMaxTickets most recently seen tickets are kept; the rest are forgotten, as if
// never seen. The file is replaced atomically, so a crash leaves the old file or the new one. A file
// that is missing, damaged or larger than any file this class writes reads as nothing seen: the worst
// a lost file costs is marks to clear, never an error in the user's way.
class SeenVersions {
public:
  static constexpr int kMaxTickets = 20000;
  // Ids are the service's and bounded there; a line longer than this is damage, not an id.
  static constexpr int kMaxIdBytes = 256;
  static constexpr qint64 kMaxFileBytes = qint64(kMaxTickets) * (kMaxIdBytes + 22) + 64;

  // The file of `user` on `desk` (the service's "host:port") under the app's data folder. Both are
  // hashed into the name, so that any user name makes a plain file name.
  static QString fileFor(const QString &dataFolder, const QString &user, const QString &desk);

  // An empty `file` keeps what was seen for the life of this object only.
  explicit SeenVersions(QString file);

  const QString &file() const { return file_; }
  int size() const { return static_cast<int>(order_.size()); }

  // Replaces what is held with the file's content.
  void load();
  // Writes everything held; false (and the old file kept) when that failed.
  bool save() const;

  // The version last seen of a ticket, or none.
  std::optional<qint64> seen(const std::string &id) const;
  // Records that the user saw `version` of the ticket (an older version than one already seen
  // changes nothing but the ticket's recency). False when nothing changed at all.
  bool see(const std::string &id, qint64 version);

private:
  using Entry = std::pair<std::string, qint64>;
  void forgetOldest();
  void clear();
  bool parse(const QByteArray &content);

  QString file_;
  // Least recently seen first.
  std::list<Entry> order_;
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

} // namespace norvale
