#pragma once

#include "desk/state/state_filter.h"

#include <QList>
#include <QString>

#include <optional>

namespace norvale {

// The inbox's filters and sort, kept under a name the user gave them.
struct SavedView {
  QString name;
  StateFilter state = StateFilter::open;
  QString tenant;
  QString groupId;
  QString text;
  // The inbox column sorted by, if any, and its direction.
  std::optional<QString> sortColumn;
  bool ascending = true;

  bool sameFilters(const SavedView &other) const {
    return state == other.state && tenant == other.tenant && groupId == other.groupId && text == other.text &&
           sortColumn == other.sortColumn && (!sortColumn || ascending == other.ascending);
  }
  bool operator==(const SavedView &other) const { return name == other.name && sameFilters(other); }
};

// The saved views of one user on one desk, in the user's order, kept in a file of their own.
//
// Bounded: at most kMaxViews views, names of at most kMaxNameLength characters, texts of at most
// kMaxTextLength; the file is never read when it is larger than any file this class writes. It is
// replaced atomically, so a crash leaves the old file or the new one. A file that is missing or
// damaged in any way reads as no views: nothing else of the desk depends on it, and the next save
// writes a sound one.
class SavedViews {
public:
  static constexpr int kMaxViews = 100;
  static constexpr int kMaxNameLength = 80;
  // Filters are ids and a search text; longer values were not written by us.
  static constexpr int kMaxTextLength = 1000;
  static constexpr qint64 kMaxFileBytes = 1024 * 1024;

  // The file of `user` on `desk` (the service's "host:port") under the app's data folder; both are
  // hashed into the name.
  static QString fileFor(const QString &dataFolder, const QString &user, const QString &desk);
  // The name as it is kept: trimmed, line breaks and other control characters as blanks. Empty when
  // nothing is left or it is longer than kMaxNameLength.
  static QString cleanName(const QString &name);

  // An empty `file` keeps the views for the life of this object only.
  explicit SavedViews(QString file);

  const QString &file() const { return file_; }
  const QList<SavedView> &views() const { return views_; }
  int size() const { return int(views_.size()); }
  // The index of the view with this name (compared without case), or -1.
  int indexOf(const QString &name) const;

  // Replaces what is held with the file's content.
  void load();
  // Writes everything held; false (and the old file kept) when that failed.
  bool save() const;

  enum class Refusal { none, emptyName, nameTooLong, tooMany, nameTaken };
  // Adds a view at the end, or replaces the filters of the view of the same name where it stands.
  Refusal put(SavedView view);
  // Puts a view back at `index` (an undone delete); false when that would exceed the bounds.
  bool insert(int index, SavedView view);
  // Refused when another view has that name already.
  Refusal rename(int index, const QString &name);
  // Moves the view at `from` to `to`; false when either is out of range.
  bool move(int from, int to);
  // Removes and gives the view at `index`.
  std::optional<SavedView> remove(int index);

private:
  bool parse(const QByteArray &content);

  QString file_;
  QList<SavedView> views_;
};

} // namespace norvale
