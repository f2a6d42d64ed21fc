#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

class QAbstractScrollArea;

namespace norvale {

// A column of entries of differing heights inside a scroll area's content (a timeline below a
// page of facts), for columns of any length: only the entries in view have widgets. Scrolling hands
// a widget that left the view to an entry that came into it, so 50 000 entries cost no more than
// the dozen on screen. An entry's height is known once its widget has shown it at the column's
// width; until then it is guessed from the entries measured so far, so the column's height (and the
// scroll bar) settles as entries come into view, and an entry measured above the one at the top of
// the view moves the view with it rather than letting what the person reads jump.
//
// Only a column inside a scroll area's content is virtual (elsewhere the entries in its visible
// region get widgets). Screen readers read the column as a list of all its entries, each through the
// delegate's `read`, with no widget made for an entry out of view. Tab moves from entry to entry over the
// whole column, bringing each into view. The entry that holds the keyboard focus keeps its widget while it is
// scrolled away, so the caret and a selection in it survive.
class MorvelVirtualColumn : public QWidget {
  Q_OBJECT

public:
  struct Delegate {
    // A new, empty entry widget (a child of the column).
    std::function<QWidget *(QWidget *parent)> make;
    // Shows entry `index` in `widget`, which showed another entry or none before.
    std::function<void(QWidget *widget, int index)> bind;
    // What a screen reader reads for entry `index`, from the data alone.
    std::function<QString(int index)> read;
  };

  explicit MorvelVirtualColumn(Delegate delegate, QWidget *parent = nullptr);

  int count() const { return count_; }
  // The entries are now `count` others: every entry is shown anew and measured again.
  void reset(int count);
  // The entries are now `count`, the first ones the same as before (entries added at the end, or
  // changed in place): the widgets in view show their entries anew, and what was measured of the
  // others holds until they come into view again.
  void setCount(int count);
  // Entry `index` changed (it shows more or less): shown anew and measured again.
  void updateEntry(int index);
  int spacing() const { return spacing_; }
  void setSpacing(int spacing);
  // The height guessed for an entry not measured yet, before any entry has been measured.
  void setEstimatedHeight(int height);

  // The widget that shows entry `index` now, or null when it has none.
  QWidget *entryWidget(int index) const;
  // The entry that `widget` (or an ancestor of it below the column) shows, or -1.
  int entryOf(const QWidget *widget) const;
  // The entry widgets, by entry.
  QList<QWidget *> entryWidgets() const;
  // Where entry `index` is in the column (its height guessed when not measured yet).
  QRect entryGeometry(int index) const;
  // Scrolls the scroll area around the column, without animation, until entry `index` is in view,
  // and gives it its widget.
  void reveal(int index);
  QString readEntry(int index) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  bool event(QEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void moveEvent(QMoveEvent *event) override;
  void showEvent(QShowEvent *event) override;
  bool focusNextPrevChild(bool next) override;

private:
  void followScrollArea();
  // Binds, measures and places the widgets of the entries in view.
  void layoutEntries();
  // The part of the column inside the scroll area's viewport (the whole column without one).
  QRect visiblePart();
  int heightOf(int index) const;
  int topOf(int index);
  int entryAt(int y);
  void rebuildTops();
  int totalHeight();
  void applyHeight();
  int measure(QWidget *widget) const;
  QWidget *bindWidget(int index, QList<QWidget *> &spare);
  // The entry whose widget holds the keyboard focus, or -1.
  int focusedEntry() const;
  // Puts the entries' focusable widgets in the focus chain in the entries' order.
  void orderFocusChain();
  QList<QWidget *> focusStops(QWidget *entry) const;
  // Tells screen readers that the entries are others now.
  void announceEntries();

  Delegate delegate_;
  int count_ = 0;
  int spacing_ = 0;
  int defaultEstimate_ = 60;
  // Measured heights (-1: not measured yet) and their sum and number, for the guess.
  std::vector<int> heights_;
  long long measuredSum_ = 0;
  int measuredCount_ = 0;
  // tops_[i]: where entry i starts; valid while topsValid_.
  std::vector<int> tops_;
  bool topsValid_ = false;
  int measuredWidth_ = -1;
  QHash<int, QWidget *> live_;
  QList<QWidget *> spare_;
  QPointer<QAbstractScrollArea> area_;
  bool laying_ = false;
  // A layout was asked for while one ran (the scroll bar moved, the column was resized by it).
  bool again_ = false;
};

} // namespace norvale
