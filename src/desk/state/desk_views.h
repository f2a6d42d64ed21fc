#pragma once

#include "desk/state/recent_entries.h"
#include "desk/state/saved_views.h"
#include "desk/state/view_counter.h"
#include "platform/clock.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace norvale {

// The sort of the inbox's table: the column sorted by, if any, and its direction.
struct InboxSort {
  std::optional<QString> column;
  bool ascending = true;
};

// The saved views of the signed-in user on this desk with their live counts, and what the user
// last chose in the palette. One per signed-in workspace. Every change of the views is written to
// the user's file at once; changed() follows every change of the views, their counts or the undo.
//
// A deleted view can be brought back with undoRemove() for kUndoTime; after that, or once another
// view is deleted, it is gone.
class DeskViews : public QObject {
  Q_OBJECT

public:
  static constexpr std::chrono::seconds kUndoTime{8};

  // Empty files keep everything for the life of this object only.
  DeskViews(DeskStore *store, const QString &viewsFile, const QString &recentFile,
            std::shared_ptr<Clock> clock = Clock::system(), QObject *parent = nullptr);

  DeskStore *store() const { return store_; }
  const QList<SavedView> &views() const { return views_.views(); }
  const QList<ViewCount> &counts() const { return counter_.counts(); }
  // The index of the view of this name (without case), or -1.
  int indexOf(const QString &name) const { return views_.indexOf(name); }
  ViewCounter &counter() { return counter_; }
  const QStringList &recent() const { return recent_.keys(); }

  // How the inbox's table is sorted, and how to sort it: given by the screen that shows the inbox
  // while it does. Without them a view keeps and restores no sort.
  void setSortAccess(std::function<InboxSort()> read, std::function<void(const InboxSort &)> restore);

  // The inbox's filters and sort now, under `name`.
  SavedView current(const QString &name) const;
  // Saves the inbox's filters and sort under `name`, replacing a view of that name.
  SavedViews::Refusal saveCurrent(const QString &name);
  // Gives the inbox the filters and sort of the view at `index`; false when there is none.
  bool choose(int index);
  SavedViews::Refusal rename(int index, const QString &name);
  bool move(int from, int to);
  bool remove(int index);
  // The name of the view that undoRemove() would bring back.
  std::optional<QString> undoableRemoval() const;
  bool undoRemove();

  // Puts a palette entry first among the recent ones.
  void use(const QString &key);

Q_SIGNALS:
  void changed();

private:
  void viewsChanged();

  QPointer<DeskStore> store_;
  std::shared_ptr<Clock> clock_;
  SavedViews views_;
  ViewCounter counter_;
  RecentEntries recent_;
  std::function<InboxSort()> readSort_;
  std::function<void(const InboxSort &)> restoreSort_;
  struct Removed {
    int index;
    SavedView view;
  };
  std::optional<Removed> removed_;
  std::unique_ptr<ClockTimer> undoTimer_;
};

} // namespace norvale
