/*
 * Shows a long column of entries with widgets just for those in or near view and the one with the
 * focus, and recycles the others. Entries not yet measured count with the average height, and the
 * running sums in tops_ turn heights into positions. Data changes, scrolling, resizing, moving and
 * showing lead to layoutEntries, which binds and measures until the heights settle or the rounds
 * run out. Code that changes a height, the count or the spacing must clear topsValid_ or call
 * rebuildTops before positions are read. Screen readers reach entries by index, with or without a
 * widget.
 */
#include "kit/morvel_virtual_column.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QScrollBar>
#include <algorithm>

namespace norvale {

namespace {

// Below the view, entries this far get their widgets already, so a small scroll shows them at once.
constexpr int kAheadPixels = 120;
// Rounds of measuring and placing in one layout: a measured entry changes the column's height, which
// can bring the scroll bar in, which narrows the column; that settles within a few rounds.
constexpr int kMaxRounds = 4;
// Tab passes over at most this many entries that have nothing to focus before it gives up.
constexpr int kMaxEntriesWithoutStop = 200;

// TabFocus is one bit of the policy: StrongFocus and WheelFocus contain it too, ClickFocus does
// not.
bool isStop(const QWidget *w) {
  return w->focusPolicy() & Qt::TabFocus;
}

// One entry as a screen reader finds it: no widget, read through the column's delegate by index,
// so it never outlives what it describes.
class EntryAccessible : public QAccessibleInterface {
public:
  EntryAccessible(QAccessibleInterface *parent, MorvelVirtualColumn *column, int index)
      : parent_(parent), column_(column), index_(index) {}

  int index() const { return index_; }
  // The parent is asked first: column_ is a plain pointer and must not be used once the widget is
  // gone. An entry cut off by a smaller count turns invalid too.
  bool isValid() const override { return parent_->isValid() && index_ < column_->count(); }
  QObject *object() const override { return nullptr; }
  QWindow *window() const override { return parent_->window(); }
  QAccessibleInterface *parent() const override { return parent_; }
  QAccessibleInterface *child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface *) const override { return -1; }
  QAccessibleInterface *childAt(int, int) const override { return nullptr; }
  void setText(QAccessible::Text, const QString &) override {}
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name && index_ < column_->count() ? column_->readEntry(index_) : QString();
  }
  // An entry without a widget reads as off screen and not focusable, yet it stays in the list.
  QAccessible::State state() const override {
    QAccessible::State s;
    QWidget *widget = column_->entryWidget(index_);
    s.offscreen = !widget || !widget->isVisible();
    s.focusable = widget != nullptr;
    s.focused = widget && widget->isAncestorOf(QApplication::focusWidget());
    return s;
  }
  // For an entry not yet measured this is an estimate that a later layout can change.
  QRect rect() const override {
    const QRect local = column_->entryGeometry(index_);
    return {column_->mapToGlobal(local.topLeft()), local.size()};
  }

private:
  QAccessibleInterface *parent_;
  MorvelVirtualColumn *column_;
  int index_;
};

// The column reads as a list of all its entries; the widgets of the entries in view are its
// children in the widget tree only.
class ColumnAccessible : public QAccessibleWidget {
public:
  explicit ColumnAccessible(MorvelVirtualColumn *column)
      : QAccessibleWidget(column, QAccessible::List), column_(column) {}
  // QAccessible owns the registered entries and would otherwise keep them, with their raw pointer
  // to this parent, after the column's interface is gone.
  ~ColumnAccessible() override {
    for (QAccessible::Id id : std::as_const(ids_))
      QAccessible::deleteAccessibleInterface(id);
  }

  int childCount() const override { return column_->count(); }
  // Entries are made on first request and kept by index, so a reader gets the same object each
  // time. When the count shrinks, those beyond it stay registered but are not handed out; they
  // serve again if the count grows.
  QAccessibleInterface *child(int index) const override {
    if (index < 0 || index >= childCount())
      return nullptr;
    if (const auto it = ids_.constFind(index); it != ids_.constEnd())
      return QAccessible::accessibleInterface(*it);
    auto *self = const_cast<ColumnAccessible *>(this);
    QAccessibleInterface *entry = new EntryAccessible(self, column_, index);
    ids_.insert(index, QAccessible::registerAccessibleInterface(entry));
    return entry;
  }
  // The parent check turns away an entry of another column, whose index means nothing here.
  int indexOfChild(const QAccessibleInterface *child) const override {
    const auto *entry = dynamic_cast<const EntryAccessible *>(child);
    return entry && entry->parent() == this && entry->index() < childCount() ? entry->index() : -1;
  }
  QAccessibleInterface *childAt(int x, int y) const override {
    const QPoint local = column_->mapFromGlobal(QPoint(x, y));
    for (QWidget *widget : column_->entryWidgets()) {
      if (widget->isVisible() && widget->geometry().contains(local))
        return child(column_->entryOf(widget));
    }
    return nullptr;
  }
  QAccessibleInterface *focusChild() const override {
    const int focused = column_->entryOf(QApplication::focusWidget());
    return focused >= 0 ? child(focused) : nullptr;
  }

private:
  MorvelVirtualColumn *column_;
  mutable QHash<int, QAccessible::Id> ids_;
};

QAccessibleInterface *columnFactory(const QString &, QObject *object) {
  if (auto *column = qobject_cast<MorvelVirtualColumn *>(object))
    return new ColumnAccessible(column);
  // Null lets Qt try the other factories for this object.
  return nullptr;
}

} // namespace

MorvelVirtualColumn::MorvelVirtualColumn(Delegate delegate, QWidget *parent)
    : QWidget(parent), delegate_(std::move(delegate)) {
  // The initializer of the static runs once per process, so a second column does not install the
  // factory again.
  static const bool installed = [] {
    QAccessible::installFactory(columnFactory);
    return true;
  }();
  (void)installed;
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setFixedHeight(0);
}

// Forgets the measured heights, unlike setCount. A negative count is taken as 0.
void MorvelVirtualColumn::reset(int count) {
  count_ = std::max(0, count);
  // -1 stands for not measured; measuredSum_ and measuredCount_ cover just the heights that are
  // not -1.
  heights_.assign(std::size_t(count_), -1);
  measuredSum_ = 0;
  measuredCount_ = 0;
  topsValid_ = false;
  // Every widget shows another entry now (or none): the one with the focus keeps it, bound anew.
  const int focused = focusedEntry();
  for (auto it = live_.begin(); it != live_.end();) {
    if (it.key() == focused && focused < count_) {
      ++it;
      continue;
    }
    it.value()->hide();
    spare_ << it.value();
    it = live_.erase(it);
  }
  // Null when no entry had the focus, or when its index is past the new count and the loop took
  // its widget out.
  if (QWidget *kept = live_.value(focused))
    delegate_.bind(kept, focused);
  applyHeight();
  layoutEntries();
  announceEntries();
}

// Keeps the heights of the entries that remain, so a list that grows at its end holds its place;
// widgets still in range are bound again to show current data.
void MorvelVirtualColumn::setCount(int count) {
  count = std::max(0, count);
  // Heights about to be dropped leave the average first: 40, 60 and 80 cut to two entries goes
  // from 180 / 3 to 100 / 2.
  for (int i = count; i < count_; ++i) {
    const int measured = heights_[std::size_t(i)];
    if (measured >= 0) {
      measuredSum_ -= measured;
      --measuredCount_;
    }
  }
  count_ = count;
  heights_.resize(std::size_t(count_), -1);
  topsValid_ = false;
  for (auto it = live_.begin(); it != live_.end();) {
    if (it.key() >= count_) {
      it.value()->hide();
      spare_ << it.value();
      it = live_.erase(it);
    } else {
      delegate_.bind(it.value(), it.key());
      ++it;
    }
  }
  applyHeight();
  layoutEntries();
  announceEntries();
}

void MorvelVirtualColumn::announceEntries() {
  if (!QAccessible::isActive())
    return; // nobody listens: make no interface for nothing
  QAccessibleEvent reordered(this, QAccessible::ObjectReorder);
  QAccessible::updateAccessibility(&reordered);
}

// An entry without a widget needs no binding here, as it is bound when it comes into view. The
// layout measures the entries in view again, since new content can change the height.
void MorvelVirtualColumn::updateEntry(int index) {
  if (index < 0 || index >= count_)
    return;
  if (QWidget *widget = live_.value(index))
    delegate_.bind(widget, index);
  layoutEntries();
}

void MorvelVirtualColumn::setSpacing(int spacing) {
  spacing_ = spacing;
  topsValid_ = false;
  applyHeight();
  layoutEntries();
}

void MorvelVirtualColumn::setEstimatedHeight(int height) {
  // At least 1: with 0 and no spacing, a column with nothing measured would have no height, so no
  // part in view and no entry to measure.
  defaultEstimate_ = std::max(1, height);
  topsValid_ = false;
  applyHeight();
  layoutEntries();
}

QWidget *MorvelVirtualColumn::entryWidget(int index) const {
  return live_.value(index);
}

// Climbs to the column's direct child that holds the widget. Null, a widget outside the column and
// a spare one give -1.
int MorvelVirtualColumn::entryOf(const QWidget *widget) const {
  while (widget && widget->parentWidget() != this)
    widget = widget->parentWidget();
  if (!widget)
    return -1;
  for (auto it = live_.cbegin(); it != live_.cend(); ++it) {
    if (it.value() == widget)
      return it.key();
  }
  return -1;
}

QList<QWidget *> MorvelVirtualColumn::entryWidgets() const {
  QList<int> indexes = live_.keys();
  std::sort(indexes.begin(), indexes.end());
  QList<QWidget *> widgets;
  for (int index : indexes)
    widgets << live_.value(index);
  return widgets;
}

QRect MorvelVirtualColumn::entryGeometry(int index) const {
  if (index < 0 || index >= count_)
    return {};
  // topOf refills the tops_ cache when it is out of date, hence the cast in a const method.
  auto *self = const_cast<MorvelVirtualColumn *>(this);
  return {0, self->topOf(index), width(), heightOf(index)};
}

QString MorvelVirtualColumn::readEntry(int index) const {
  return index >= 0 && index < count_ && delegate_.read ? delegate_.read(index) : QString();
}

QSize MorvelVirtualColumn::sizeHint() const {
  return {0, height()};
}

QSize MorvelVirtualColumn::minimumSizeHint() const {
  return {0, height()};
}

// With measured heights 40 and 61, the guess for the others is 101 / 2 = 50, rounded down. The
// index must be in range.
int MorvelVirtualColumn::heightOf(int index) const {
  const int measured = heights_[std::size_t(index)];
  if (measured >= 0)
    return measured;
  return measuredCount_ > 0 ? int(measuredSum_ / measuredCount_) : defaultEstimate_;
}

// tops_ has one element more than there are entries: the total height, without a trailing gap.
// Three entries of 40 with spacing 8 give 0, 48, 96 and 136.
void MorvelVirtualColumn::rebuildTops() {
  tops_.resize(std::size_t(count_) + 1);
  long long y = 0;
  for (int i = 0; i < count_; ++i) {
    // Summed in a wide type and capped at the greatest size a widget can have; entries beyond the
    // cap share that top.
    tops_[std::size_t(i)] = int(std::min<long long>(y, QWIDGETSIZE_MAX));
    y += heightOf(i) + spacing_;
  }
  tops_[std::size_t(count_)] =
      int(std::min<long long>(std::max<long long>(0, y - spacing_), QWIDGETSIZE_MAX));
  topsValid_ = true;
}

int MorvelVirtualColumn::topOf(int index) {
  if (!topsValid_)
    rebuildTops();
  return tops_[std::size_t(index)];
}

int MorvelVirtualColumn::totalHeight() {
  if (count_ == 0)
    return 0;
  if (!topsValid_)
    rebuildTops();
  return tops_[std::size_t(count_)];
}

// Needs count_ above 0, as clamp must not get an upper bound below its lower one. With tops 0, 48
// and 96, y = 50 gives entry 1, y = 45 in the gap gives entry 0, and a y past the end gives the
// last entry.
int MorvelVirtualColumn::entryAt(int y) {
  if (!topsValid_)
    rebuildTops();
  // the last entry that starts at or above y
  const auto end = tops_.begin() + count_;
  const auto after = std::upper_bound(tops_.begin(), end, y);
  return std::clamp(int(after - tops_.begin()) - 1, 0, count_ - 1);
}

void MorvelVirtualColumn::applyHeight() {
  const int total = totalHeight();
  if (total == height() && maximumHeight() == total)
    return;
  setFixedHeight(total);
  // The scroll area learns the content's new height when its layout runs, later; what follows (a
  // scroll that keeps the entry on screen in place, a reveal) needs the new range now.
  if (!area_)
    return;
  // The column may sit deeper in the content, so climb to the viewport's direct child and send the
  // request there.
  QWidget *content = this;
  while (content && content->parentWidget() != area_->viewport())
    content = content->parentWidget();
  if (content) {
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(content, &request);
  }
}

int MorvelVirtualColumn::measure(QWidget *widget) const {
  const int w = std::max(1, width());
  const int h = widget->hasHeightForWidth() ? widget->heightForWidth(w) : widget->sizeHint().height();
  return std::max({h, widget->minimumSizeHint().height(), 1});
}

// Takes a spare widget or has the delegate make one, which must be a direct child of the column
// for entryOf to find it. The caller's list repeats what spare_ holds, so a widget taken from one
// must leave the other, or it could be bound to two entries.
QWidget *MorvelVirtualColumn::bindWidget(int index, QList<QWidget *> &spare) {
  QWidget *widget = spare.isEmpty() ? delegate_.make(this) : spare.takeLast();
  spare_.removeOne(widget);
  live_.insert(index, widget);
  delegate_.bind(widget, index);
  // Shown before it is measured: a layout counts only the children that are shown.
  widget->setGeometry(0, topOf(index), std::max(1, width()), heightOf(index));
  widget->show();
  return widget;
}

// In the column's own coordinates: a column at the top of its content, scrolled down by 300 in a
// viewport 200 high, shows rows 300 to 499.
QRect MorvelVirtualColumn::visiblePart() {
  const QRect column(0, 0, width(), totalHeight());
  if (!area_)
    return isVisible() ? visibleRegion().boundingRect() : QRect();
  QWidget *viewport = area_->viewport();
  return QRect(mapFrom(viewport, QPoint(0, 0)), viewport->size()).intersected(column);
}

// Runs before each layout too, because an ancestor can get a new parent without an event reaching
// the column. An unchanged area returns early, which prevents a second connection to the same
// scroll bar.
void MorvelVirtualColumn::followScrollArea() {
  QAbstractScrollArea *found = nullptr;
  for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
    auto *area = qobject_cast<QAbstractScrollArea *>(w);
    if (area && area->viewport()->isAncestorOf(this)) {
      found = area;
      break;
    }
  }
  if (found == area_)
    return;
  if (area_) {
    area_->viewport()->removeEventFilter(this);
    disconnect(area_->verticalScrollBar(), nullptr, this, nullptr);
  }
  area_ = found;
  if (area_) {
    area_->viewport()->installEventFilter(this);
    connect(area_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { layoutEntries(); });
  }
}

void MorvelVirtualColumn::layoutEntries() {
  // Setting the height or the scroll bar below can come back here through resizeEvent or
  // valueChanged; the nested call just asks the running loop for another round.
  if (laying_) {
    again_ = true;
    return;
  }
  followScrollArea();
  laying_ = true;
  for (int round = 0; round < kMaxRounds; ++round) {
    again_ = false;
    if (width() != measuredWidth_) {
      // Heights depend on the width: measured again as the entries come into view, the old average
      // as the guess meanwhile.
      const int guess = measuredCount_ > 0 ? int(measuredSum_ / measuredCount_) : defaultEstimate_;
      std::fill(heights_.begin(), heights_.end(), -1);
      measuredSum_ = 0;
      measuredCount_ = 0;
      // Kept as the default because heightOf falls back to it while no entry is measured.
      defaultEstimate_ = guess;
      measuredWidth_ = width();
      topsValid_ = false;
      applyHeight();
    }
    const QRect view = visiblePart();
    int first = 0;
    // An empty range to start with: with no entries, no width or nothing in view, just the focused
    // entry keeps its widget.
    int last = -1;
    if (count_ > 0 && width() > 0 && !view.isEmpty()) {
      first = entryAt(view.top());
      last = entryAt(view.bottom() + kAheadPixels);
    }
    // The entry already on screen nearest the top: what the person reads, kept in place below.
    int anchor = -1;
    for (auto it = live_.cbegin(); it != live_.cend(); ++it) {
      if (it.key() >= first && it.key() <= last && (anchor < 0 || it.key() < anchor))
        anchor = it.key();
    }
    const int anchorTopBefore = anchor >= 0 ? topOf(anchor) : 0;
    const int focused = focusedEntry();
    QList<QWidget *> spare = spare_;
    // Recycling comes before binding, so widgets that scrolled out serve the entries that scrolled
    // in. The focused entry stays, since hiding its widget would take the focus away.
    for (auto it = live_.begin(); it != live_.end();) {
      if ((it.key() < first || it.key() > last) && it.key() != focused) {
        it.value()->hide();
        spare << it.value();
        spare_ << it.value();
        it = live_.erase(it);
      } else {
        ++it;
      }
    }
    bool changed = false;
    for (int i = first; i <= last; ++i) {
      QWidget *widget = live_.value(i);
      if (!widget)
        widget = bindWidget(i, spare);
      // Entries that already had a widget are measured too, as their content can have changed.
      const int h = measure(widget);
      int &known = heights_[std::size_t(i)];
      if (h == known)
        continue;
      // The old measure leaves the sum first, or the average would count this entry twice.
      if (known >= 0) {
        measuredSum_ -= known;
        --measuredCount_;
      }
      known = h;
      measuredSum_ += h;
      ++measuredCount_;
      changed = true;
    }
    if (changed) {
      rebuildTops();
      applyHeight();
      // Measures above the anchor, and the new guess for the entries not measured, moved it.
      const int shift = anchor >= 0 ? topOf(anchor) - anchorTopBefore : 0;
      // An entry above the anchor, guessed at 40 and measured at 60, moves the anchor by 20;
      // scrolling by 20 as well leaves it where it was on screen.
      if (shift != 0 && area_) {
        QScrollBar *bar = area_->verticalScrollBar();
        bar->setValue(bar->value() + shift);
      }
    }
    // No height changed and no nested call came in, so the range is settled.
    if (!changed && !again_)
      break;
  }
  // The focused entry is placed as well, even when it is out of view.
  for (auto it = live_.cbegin(); it != live_.cend(); ++it)
    it.value()->setGeometry(0, topOf(it.key()), width(), heightOf(it.key()));
  orderFocusChain();
  laying_ = false;
}

int MorvelVirtualColumn::focusedEntry() const {
  // The window's focus widget: it keeps the focus also while another window is active.
  return entryOf(window()->focusWidget());
}

// The entry itself goes first, then its descendants in object-tree order.
QList<QWidget *> MorvelVirtualColumn::focusStops(QWidget *entry) const {
  QList<QWidget *> stops;
  for (QWidget *w : entry->findChildren<QWidget *>()) {
    if (isStop(w))
      stops << w;
  }
  if (isStop(entry))
    stops.prepend(entry);
  return stops;
}

void MorvelVirtualColumn::orderFocusChain() {
  // Recycled widgets stand in the focus chain where they were made: put the entries' stops in the
  // entries' order, after the last stop before the column.
  QWidget *previous = nullptr;
  // The focus chain is a ring, so without a stop outside the column the walk ends at the column
  // itself, and the order is left alone.
  for (QWidget *w = previousInFocusChain(); w && w != this; w = w->previousInFocusChain()) {
    if (!isAncestorOf(w) && isStop(w)) {
      previous = w;
      break;
    }
  }
  if (!previous)
    return;
  for (QWidget *entry : entryWidgets()) {
    for (QWidget *stop : focusStops(entry)) {
      QWidget::setTabOrder(previous, stop);
      previous = stop;
    }
  }
}

void MorvelVirtualColumn::reveal(int index) {
  if (index < 0 || index >= count_)
    return;
  followScrollArea();
  // Twice: the first pass measures the entry, which can move it.
  for (int pass = 0; pass < 2; ++pass) {
    if (area_) {
      QWidget *viewport = area_->viewport();
      const QRect entry = entryGeometry(index);
      const int top = mapTo(viewport, entry.topLeft()).y();
      const int bottom = top + entry.height();
      QScrollBar *bar = area_->verticalScrollBar();
      // An entry that starts above the viewport or is taller than it is aligned at its top.
      // Otherwise only the overshoot is scrolled: in a viewport of 200, an entry from 180 to 220
      // scrolls by 20.
      if (top < 0 || entry.height() > viewport->height())
        bar->setValue(bar->value() + top);
      else if (bottom > viewport->height())
        bar->setValue(bar->value() + bottom - viewport->height());
    }
    layoutEntries();
  }
}

// QWidget passes a Tab press in a child up through its parents to this method. The focus moves
// within the entry first, then to the entries beyond it. The plain focus chain is not enough,
// because the next entry may have no widget yet.
bool MorvelVirtualColumn::focusNextPrevChild(bool next) {
  QWidget *focus = window()->focusWidget();
  const int at = entryOf(focus);
  if (at < 0)
    return QWidget::focusNextPrevChild(next);
  auto usable = [](QWidget *entry, const QList<QWidget *> &stops) {
    QList<QWidget *> out;
    for (QWidget *stop : stops) {
      // Visibility is asked relative to the entry, so hiding the column or its parents does not
      // rule a stop out.
      if (stop->isVisibleTo(entry) && stop->isEnabled())
        out << stop;
    }
    return out;
  };
  const Qt::FocusReason reason = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
  QWidget *entry = live_.value(at);
  const QList<QWidget *> here = usable(entry, focusStops(entry));
  const qsizetype pos = here.indexOf(focus);
  // pos is -1 when the focus is on a widget that Tab does not stop at; the search then goes on to
  // the neighbouring entry.
  if (pos >= 0 && (next ? pos + 1 < here.size() : pos > 0)) {
    here[next ? pos + 1 : pos - 1]->setFocus(reason);
    return true;
  }
  const int step = next ? 1 : -1;
  for (int j = at + step, tried = 0; j >= 0 && j < count_ && tried < kMaxEntriesWithoutStop;
       j += step, ++tried) {
    // Brings the entry into view, which binds a widget to it; the entry with the focus keeps its
    // own meanwhile.
    reveal(j);
    QWidget *other = live_.value(j);
    if (!other)
      break;
    const QList<QWidget *> stops = usable(other, focusStops(other));
    if (!stops.isEmpty()) {
      (next ? stops.first() : stops.last())->setFocus(reason);
      return true;
    }
  }
  // No stop was found in this direction, so the ordinary focus chain decides.
  return QWidget::focusNextPrevChild(next);
}

bool MorvelVirtualColumn::event(QEvent *event) {
  if (event->type() == QEvent::ParentChange)
    followScrollArea();
  return QWidget::event(event);
}

bool MorvelVirtualColumn::eventFilter(QObject *watched, QEvent *event) {
  // A taller viewport uncovers more entries without resizing the column itself.
  if (area_ && watched == area_->viewport() && event->type() == QEvent::Resize)
    layoutEntries();
  return QWidget::eventFilter(watched, event);
}

void MorvelVirtualColumn::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  layoutEntries();
}

// A sibling above that changes its height moves the column, which can bring other entries into
// view.
void MorvelVirtualColumn::moveEvent(QMoveEvent *event) {
  QWidget::moveEvent(event);
  layoutEntries();
}

// Without a scroll area a hidden column has no visible part, so its entries in view are bound only
// once it is shown.
void MorvelVirtualColumn::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  layoutEntries();
}

} // namespace norvale
