#pragma once

#include <QString>
#include <QStringList>

namespace norvale {

// What one user last chose in the palette on one desk, most recent first, kept in a file of its
// own so that the empty palette offers it again after a restart. Each entry is a key of the
// palette's ("ticket:T1042", "command:Reload"). Bounded to kMaxEntries keys of at most
// kMaxKeyLength characters; written atomically; a missing or damaged file reads as nothing chosen.
class RecentEntries {
public:
  static constexpr int kMaxEntries = 12;
  static constexpr int kMaxKeyLength = 300;
  static constexpr qint64 kMaxFileBytes = 64 * 1024;

  // The file of `user` on `desk` under the app's data folder; both are hashed into the name.
  static QString fileFor(const QString &dataFolder, const QString &user, const QString &desk);

  // An empty `file` keeps the entries for the life of this object only.
  explicit RecentEntries(QString file);

  const QStringList &keys() const { return keys_; }
  void load();
  bool save() const;
  // Puts `key` first; false when it is not a key that can be kept.
  bool use(const QString &key);
  // Forgets `key` (its ticket or view is gone).
  void forget(const QString &key);

private:
  QString file_;
  QStringList keys_;
};

} // namespace norvale
