/*
 * Keeps saved views, their recent-use keys and a brief undo for a deleted view in step with the
 * desk store. Choosing a view pushes its filters into the store and its sort through the screen's
 * callback. Edits that succeed end in viewsChanged(), which saves, recounts and then signals.
 */
#include "desk/state/desk_views.h"

#include "desk/state/desk_store.h"

namespace norvale {

// clock_ is declared before counter_, so it takes its copy before the pointer is moved into
// counter_.
DeskViews::DeskViews(DeskStore *store, const QString &viewsFile, const QString &recentFile,
                     std::shared_ptr<Clock> clock, QObject *parent)
    : QObject(parent), store_(store), clock_(clock), views_(viewsFile), counter_(store, std::move(clock)),
      recent_(recentFile) {
  views_.load();
  recent_.load();
  counter_.setViews(views_.views());
  connect(&counter_, &ViewCounter::changed, this, &DeskViews::changed);
}

void DeskViews::setSortAccess(std::function<InboxSort()> read,
                              std::function<void(const InboxSort &)> restore) {
  readSort_ = std::move(read);
  restoreSort_ = std::move(restore);
}

SavedView DeskViews::current(const QString &name) const {
  SavedView view;
  view.name = name;
  if (store_) {
    view.state = store_->state();
    view.tenant = store_->tenant();
    view.groupId = store_->groupId();
    view.text = store_->text();
  }
  if (readSort_) {
    const InboxSort sort = readSort_();
    view.sortColumn = sort.column;
    view.ascending = sort.ascending;
  }
  return view;
}

SavedViews::Refusal DeskViews::saveCurrent(const QString &name) {
  const SavedViews::Refusal refusal = views_.put(current(name));
  if (refusal == SavedViews::Refusal::none) {
    viewsChanged();
  }
  return refusal;
}

bool DeskViews::choose(int index) {
  if (index < 0 || index >= views_.size() || !store_) {
    return false;
  }
  // A copy, because setFilters() announces synchronously and a listener could change the list
  // before the sort and name are read.
  const SavedView view = views_.views()[index];
  store_->setFilters({view.state, view.tenant, view.groupId, view.text});
  if (restoreSort_) {
    restoreSort_({view.sortColumn, view.ascending});
  }
  use(QStringLiteral("view:") + view.name);
  return true;
}

SavedViews::Refusal DeskViews::rename(int index, const QString &name) {
  // Read before renaming, since recent entries are keyed by name: renaming A to B drops "view:A".
  const QString before = index >= 0 && index < views_.size() ? views_.views()[index].name : QString();
  const SavedViews::Refusal refusal = views_.rename(index, name);
  if (refusal == SavedViews::Refusal::none) {
    recent_.forget(QStringLiteral("view:") + before);
    viewsChanged();
  }
  return refusal;
}

bool DeskViews::move(int from, int to) {
  if (!views_.move(from, to)) {
    return false;
  }
  viewsChanged();
  return true;
}

bool DeskViews::remove(int index) {
  std::optional<SavedView> view = views_.remove(index);
  if (!view) {
    return false;
  }
  removed_ = Removed{index, *view};
  undoTimer_ = clock_->startTimer(kUndoTime, [this] {
    // Empties undoTimer_ before changed() goes out, so a listener that removes another view can
    // store a new timer there.
    std::unique_ptr<ClockTimer> fired = std::move(undoTimer_);
    removed_.reset();
    Q_EMIT changed();
  });
  recent_.forget(QStringLiteral("view:") + view->name);
  viewsChanged();
  return true;
}

std::optional<QString> DeskViews::undoableRemoval() const {
  return removed_ ? std::optional<QString>(removed_->view.name) : std::nullopt;
}

bool DeskViews::undoRemove() {
  if (!removed_) {
    return false;
  }
  // Cleared before the insert, so undoableRemoval() is already empty when changed() is sent,
  // whether or not the view comes back.
  const Removed removed = *std::exchange(removed_, std::nullopt);
  undoTimer_.reset();
  // A view saved meanwhile under the same name, or the bound reached, keeps it gone.
  if (!views_.insert(removed.index, removed.view)) {
    Q_EMIT changed();
    return false;
  }
  viewsChanged();
  return true;
}

void DeskViews::use(const QString &key) {
  if (recent_.use(key)) {
    recent_.save();
  }
}

// The counter gets the new list before the signal, so listeners don't run ahead of it.
void DeskViews::viewsChanged() {
  views_.save();
  recent_.save();
  counter_.setViews(views_.views());
  Q_EMIT changed();
}

} // namespace norvale
