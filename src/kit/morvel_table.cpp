#include "kit/morvel_table.h"

#include "kit/morvel_accessible.h"
#include "kit/morvel_app.h"
#include "kit/morvel_cut_text.h"
#include "kit/morvel_direction.h"
#include "kit/morvel_editor_style.h"
#include "kit/morvel_focus_ring.h"
#include "kit/morvel_icon.h"
#include "kit/morvel_label.h"
#include "kit/morvel_scroll_bar.h"
#include "kit/morvel_text.h"
#include "kit/morvel_theme.h"
#include "kit/morvel_timing.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <utility>

namespace norvale {

namespace {
constexpr int kHeaderHeight = 26;
constexpr qreal kCellPad = 8;
constexpr int kPageRows = 10;
constexpr qreal kSortChevron = 9;
constexpr qreal kEdgeGrip = 4;
} // namespace

// One header cell, named "col-" and the column's key.
class MorvelTableHeaderCell : public QWidget {
public:
  MorvelTableHeaderCell(MorvelTableBase *table, int column, QWidget *parent)
      : QWidget(parent), table_(table), column_(column) {
    const auto spec = table_->columnSpecs()[column_];
    setObjectName(QStringLiteral("col-") + spec.key);
    setAccessibleName(spec.label);
    // for the resize cursor over an edge, with no button down
    setMouseTracking(true);
  }

protected:
  void mousePressEvent(QMouseEvent *e) override {
    if (e->button() != Qt::LeftButton)
      return;
    dragged_ = edgeAt(e->position().x());
    if (dragged_ >= 0) {
      dragStartX_ = e->globalPosition().x();
      dragStartWidth_ = table_->columnBoxes(table_->contentWidth())[dragged_].second;
    }
  }
  void contextMenuEvent(QContextMenuEvent *e) override {
    if (!table_->columnsChoosable()) {
      e->ignore();
      return;
    }
    table_->showColumnMenu(e->globalPos());
  }
  void mouseMoveEvent(QMouseEvent *e) override {
    if (dragged_ >= 0) {
      // the edge that follows the pointer is the column's end: its left side under right to left
      const qreal moved = e->globalPosition().x() - dragStartX_;
      table_->dragColumnEdge(dragged_, dragStartWidth_, isRightToLeft() ? -moved : moved);
      return;
    }
    if (!(e->buttons() & Qt::LeftButton) && edgeAt(e->position().x()) >= 0)
      setCursor(Qt::SplitHCursor);
    else
      unsetCursor();
  }
  void mouseReleaseEvent(QMouseEvent *e) override {
    if (e->button() != Qt::LeftButton)
      return;
    // a drag of an edge is no click on the column: it does not sort
    if (std::exchange(dragged_, -1) >= 0) {
      table_->announceColumnWidths();
      return;
    }
    if (table_->columnSpecs()[column_].sortable)
      table_->sortBy(column_);
  }
  void leaveEvent(QEvent *) override {
    if (dragged_ < 0)
      unsetCursor();
  }
  void paintEvent(QPaintEvent *) override {
    const auto spec = table_->columnSpecs()[column_];
    const MorvelPalette &pal = MorvelTheme::of(this);
    const MorvelTextStyle s = morvelResized(MorvelText::body(this, pal.textSecondary), 11, 600);
    const QFontMetricsF fm(s.font);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool sorted = table_->sortColumn() == spec.key;
    const qreal avail = width() - 2 * kCellPad - (sorted ? 4 + kSortChevron : 0);
    const QString text = fm.elidedText(spec.label, Qt::ElideRight, std::max<qreal>(0, avail));
    const qreal textWidth = fm.horizontalAdvance(text);
    p.setFont(s.font);
    p.setPen(s.color);
    p.setLayoutDirection(morvelTextDirection(text));
    p.drawText(QPointF(morvelVisualX(this, kCellPad, textWidth), (height() - fm.height()) / 2 + fm.ascent()),
               text);
    if (sorted) {
      const qreal x = kCellPad + textWidth + 4;
      paintMorvelGlyph(p, morvelVisualRect(this, QRectF(x, 0, kSortChevron, height())),
                       table_->ascending() ? MorvelIcons::chevronUp : MorvelIcons::chevronDown, kSortChevron,
                       pal.textSecondary);
    }
  }

private:
  // The column whose right edge is under `x` (in this cell) and may be dragged, else -1. An edge is
  // grabbed from either side: the right end of this cell or the left end of the next one.
  int edgeAt(qreal x) const {
    if (isRightToLeft())
      x = width() - x;
    int column = -1;
    if (x >= width() - kEdgeGrip)
      column = column_;
    else if (x < kEdgeGrip)
      column = previousShown();
    return column >= 0 && table_->canResizeColumn(column) ? column : -1;
  }

  // The shown column before this one, -1 when none: its end is this cell's start.
  int previousShown() const {
    for (int c = column_ - 1; c >= 0; --c)
      if (table_->isColumnShown(c))
        return c;
    return -1;
  }

  MorvelTableBase *table_;
  int column_;
  int dragged_ = -1;
  qreal dragStartX_ = 0;
  qreal dragStartWidth_ = 0;
};

class MorvelTableHeader : public QWidget {
public:
  explicit MorvelTableHeader(MorvelTableBase *table) : QWidget(table), table_(table) {}

  void rebuild() {
    qDeleteAll(cells_);
    cells_.clear();
    for (int i = 0; i < table_->columnSpecs().size(); ++i) {
      auto *cell = new MorvelTableHeaderCell(table_, i, this);
      cell->show();
      cells_.append(cell);
    }
    relayout(width(), table_->columnPlan(width()));
  }
  void relayout(qreal contentWidth, const MorvelTableBase::ColumnPlan &plan) {
    const int left = table_->rowsLeft();
    for (int i = 0; i < cells_.size() && i < plan.boxes.size(); ++i) {
      const auto [x, w] = plan.boxes[i];
      const qreal visualX = isRightToLeft() ? contentWidth - x - w : x;
      cells_[i]->setGeometry(left + int(std::lround(visualX)), 0, int(std::lround(w)), kHeaderHeight);
      cells_[i]->setVisible(plan.shown[i]);
    }
  }
  void repaintCells() {
    for (QWidget *c : cells_)
      c->update();
  }

protected:
  void paintEvent(QPaintEvent *) override {
    const MorvelPalette &pal = MorvelTheme::of(this);
    QPainter p(this);
    p.fillRect(rect(), pal.window);
    p.fillRect(QRect(0, kHeaderHeight, width(), 1), pal.separator);
  }

private:
  MorvelTableBase *table_;
  QList<QWidget *> cells_;
};

// The scrolling list under the header; its viewport holds the recycled row widgets.
class MorvelTableBody : public QAbstractScrollArea {
public:
  explicit MorvelTableBody(MorvelTableBase *table) : QAbstractScrollArea(table), table_(table) {
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // every new row changes the range; the bar is repainted only when that shows
    setVerticalScrollBar(new MorvelScrollBar(Qt::Vertical, this));
    morvelPrepareScrollArea(this);
    viewport()->setMouseTracking(true);
    // The viewport paints all of itself, so that scrolling can move the pixels already drawn and
    // repaint only the strip that comes into view.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  }

protected:
  void scrollContentsBy(int, int dy) override {
    // Moves the row widgets and what they showed; only rows entering the view are bound and
    // painted, rows leaving it are handed over to them. A jump of a page or more keeps nothing in
    // view: moving the old pixels and widgets first would only cost time.
    if (std::abs(dy) < viewport()->height())
      viewport()->scroll(0, dy);
    else
      viewport()->update();
    table_->layoutRows(false);
    table_->refreshHover();
  }
  void paintEvent(QPaintEvent *e) override {
    QPainter p(viewport());
    p.fillRect(e->rect(), MorvelTheme::of(this).content);
  }
  void resizeEvent(QResizeEvent *e) override {
    QAbstractScrollArea::resizeEvent(e);
    table_->updateScrollRange();
    table_->layoutRows(true);
  }
  bool viewportEvent(QEvent *e) override {
    if (e->type() == QEvent::Leave) {
      table_->setHoverIndex(-1);
    }
    return QAbstractScrollArea::viewportEvent(e);
  }

private:
  MorvelTableBase *table_;
};

MorvelTableBase::MorvelTableBase(QWidget *parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  stopwatch_.start();
  header_ = new MorvelTableHeader(this);
  body_ = new MorvelTableBody(this);
  empty_ = new MorvelLabel(
      QString(), [](const QWidget *w) { return MorvelText::secondary(w); }, this);
  empty_->setObjectName(QStringLiteral("table-empty"));
  empty_->setAlignment(Qt::AlignCenter);
  morvelFollowTheme(this, [this] {
    header_->update();
    header_->repaintCells();
    repaintRows();
  });
}

MorvelTableBase::~MorvelTableBase() = default;

void MorvelTableBase::setColumnSpecs(QList<ColumnSpec> specs) {
  specs_ = std::move(specs);
  minWidths_.clear();
  header_->rebuild();
  headerWidth_ = -1;
  for (MorvelTableRow *row : live_)
    row->deleteLater();
  for (MorvelTableRow *row : spare_)
    row->deleteLater();
  live_.clear();
  spare_.clear();
  rowsChanged();
}

void MorvelTableBase::setRowHeight(int rowHeight) {
  rowHeight_ = std::max(1, rowHeight);
  updateScrollRange();
  layoutRows(true);
  morvelNotifyAccessible(this, QAccessible::ObjectReorder);
}

QString MorvelTableBase::emptyText() const {
  return empty_->text();
}

void MorvelTableBase::setEmptyText(const QString &text) {
  empty_->setText(text);
}

void MorvelTableBase::setSelected(QSet<QString> selected) {
  if (selected == selected_)
    return;
  // Only rows whose selection changed are repainted.
  QSet<QString> changed = selected_;
  changed.unite(selected);
  changed.subtract(QSet<QString>(selected_).intersect(selected));
  selected_ = std::move(selected);
  for (MorvelTableRow *row : std::as_const(live_)) {
    if (changed.contains(row->key_))
      row->update();
  }
  announceSelection();
}

QString MorvelTableBase::keyAt(int index) const {
  if (index < 0 || index >= rowCount())
    return {};
  return sourceKey(order_[std::size_t(index)]);
}

int MorvelTableBase::indexOfKey(const QString &key) const {
  if (!keyIndexValid_) {
    keyIndex_.clear();
    keyIndex_.reserve(rowCount());
    for (int i = 0; i < rowCount(); ++i)
      keyIndex_.insert(sourceKey(order_[std::size_t(i)]), i);
    keyIndexValid_ = true;
  }
  return keyIndex_.value(key, -1);
}

int MorvelTableBase::currentIndex() const {
  if (cursor_) {
    const int i = indexOfKey(*cursor_);
    if (i >= 0)
      return i;
  }
  if (!selected_.isEmpty()) {
    for (int i = 0; i < rowCount(); ++i) {
      if (selected_.contains(sourceKey(order_[std::size_t(i)])))
        return i;
    }
  }
  return -1;
}

QScrollBar *MorvelTableBase::scrollBar() const {
  return body_->verticalScrollBar();
}

int MorvelTableBase::scrollOffset() const {
  return body_->verticalScrollBar()->value();
}

void MorvelTableBase::setScrollOffset(int offset) {
  body_->verticalScrollBar()->setValue(offset);
}

int MorvelTableBase::visibleHeight() const {
  return body_->viewport()->height();
}

void MorvelTableBase::reveal(int index) {
  if (!body_->isVisible() || index < 0 || index >= rowCount())
    return;
  const int top = index * rowHeight_;
  const int offset = scrollOffset();
  const int h = visibleHeight();
  if (top < offset)
    setScrollOffset(top);
  else if (top + rowHeight_ > offset + h)
    setScrollOffset(top + rowHeight_ - h);
}

MorvelTableRow *MorvelTableBase::rowWidget(int index) const {
  return live_.value(index, nullptr);
}

QString MorvelTableBase::cellText(int index, int column) const {
  if (index < 0 || index >= rowCount() || column < 0 || column >= specs_.size())
    return {};
  if (MorvelTableRow *row = rowWidget(index); row && column < row->cells_.size() && row->cells_[column])
    return morvelAccessibleName(row->cells_[column]);
  // The cell builders are the owner's: they make or update a cell without touching the table.
  if (readingCells_.size() < std::size_t(specs_.size()))
    readingCells_.resize(std::size_t(specs_.size()));
  std::unique_ptr<QWidget> &reading = readingCells_[std::size_t(column)];
  QWidget *cell = const_cast<MorvelTableBase *>(this)->buildCell(column, sourceIndex(index), reading.get());
  if (cell != reading.get())
    reading.reset(cell);
  return cell ? morvelAccessibleName(cell) : QString();
}

QRect MorvelTableBase::rowRect(int index) const {
  QWidget *viewport = body_->viewport();
  const QPoint topLeft = viewport->mapToGlobal(QPoint(0, index * rowHeight_ - scrollOffset()));
  return {topLeft, QSize(viewport->width(), rowHeight_)};
}

bool MorvelTableBase::canResizeColumn(int column) const {
  if (column < 0 || column >= specs_.size())
    return false;
  // An edge with no filling column after it could not move: the columns after it keep their widths
  // and end at the table's edge. This also leaves the last filling column filling.
  const QList<bool> shown = shownColumns();
  if (!shown[column])
    return false;
  for (int c = column + 1; c < specs_.size(); ++c) {
    if (!specs_[c].width && specs_[c].flex > 0 && shown[c])
      return true;
  }
  return false;
}

void MorvelTableBase::dragColumnEdge(int column, qreal startWidth, qreal moved) {
  // Widening the column takes the room from every filling column, those before it too, which moves
  // its left end back; it grows by more than the pointer moved so that its edge stays under the
  // pointer.
  int flexBefore = 0;
  int flexOthers = 0;
  qreal fixedOthers = 0;
  const QList<bool> shown = shownColumns();
  for (int c = 0; c < specs_.size(); ++c) {
    if (c == column || !shown[c])
      continue;
    const ColumnSpec &spec = specs_[c];
    if (spec.width) {
      fixedOthers += *spec.width;
    } else {
      flexOthers += std::max(0, spec.flex);
      if (c < column)
        flexBefore += std::max(0, spec.flex);
    }
  }
  const qreal behind = flexOthers > 0 ? qreal(flexBefore) / flexOthers : 0;
  const qreal widest =
      std::max(std::max(kMinColumnWidth, minimumColumnWidth(column)), contentWidth() - fixedOthers);
  resizeColumn(column, std::min(widest, startWidth + moved / (1 - behind)));
}

void MorvelTableBase::resizeColumn(int column, qreal width) {
  if (!canResizeColumn(column))
    return;
  const qreal w = std::max({kMinColumnWidth, minimumColumnWidth(column), width});
  if (specs_[column].width == w)
    return;
  specs_[column].width = w;
  resizedColumns_.insert(specs_[column].key);
  relayoutColumns();
}

QHash<QString, qreal> MorvelTableBase::columnWidths() const {
  QHash<QString, qreal> out;
  for (const ColumnSpec &c : specs_) {
    if (c.width && resizedColumns_.contains(c.key))
      out.insert(c.key, *c.width);
  }
  return out;
}

void MorvelTableBase::setColumnWidths(const QHash<QString, qreal> &widths) {
  for (int c = 0; c < specs_.size(); ++c) {
    const auto it = widths.constFind(specs_[c].key);
    if (it != widths.cend() && std::isfinite(*it))
      resizeColumn(c, *it);
  }
}

void MorvelTableBase::announceColumnWidths() {
  if (onColumnsResized_)
    onColumnsResized_(columnWidths());
}

qreal MorvelTableBase::contentWidth() const {
  // without rows the list is hidden, and its viewport keeps whatever size it last had
  const int w = body_->viewport()->width();
  return body_->isVisibleTo(this) && w > 0 ? w : width();
}

QList<QPair<qreal, qreal>> MorvelTableBase::columnBoxes(qreal totalWidth) const {
  return columnPlan(totalWidth).boxes;
}

qreal MorvelTableBase::minimumColumnWidth(int column) const {
  if (column < 0 || column >= specs_.size())
    return 0;
  if (minWidths_.size() != specs_.size()) {
    const QFontMetricsF header(morvelResized(MorvelText::body(this), 11, 600).font);
    minWidths_.clear();
    for (const ColumnSpec &c : specs_) {
      const qreal words = header.horizontalAdvance(c.label) + (c.sortable ? 4 + kSortChevron : 0);
      const qreal content = c.contentWidth ? c.contentWidth(this) : 0;
      minWidths_.append(std::ceil(std::max(words, content)) + 2 * kCellPad);
    }
  }
  return minWidths_[column];
}

MorvelTableBase::ColumnPlan MorvelTableBase::columnPlan(qreal totalWidth) const {
  const int n = int(specs_.size());
  ColumnPlan plan;
  QList<qreal> mins;
  qreal needed = 0;
  for (int c = 0; c < n; ++c) {
    mins.append(minimumColumnWidth(c));
    plan.shown.append(chosen_.value(specs_[c].key, true));
    if (plan.shown[c])
      needed += mins[c];
  }
  // Columns that may give way, first to go first; the person's own choice stays.
  QList<int> yielding;
  for (int c = 0; c < n; ++c) {
    if (plan.shown[c] && specs_[c].giveWay > 0 && !chosen_.contains(specs_[c].key))
      yielding.append(c);
  }
  std::stable_sort(yielding.begin(), yielding.end(),
                   [this](int a, int b) { return specs_[a].giveWay < specs_[b].giveWay; });
  for (int c : std::as_const(yielding)) {
    if (needed <= totalWidth)
      break;
    plan.shown[c] = false;
    needed -= mins[c];
  }

  // A fixed column is as wide as given, but never narrower than it reads.
  QList<qreal> widths(n, 0);
  qreal fixedPreferred = 0;
  qreal fixedMin = 0;
  qreal flexMin = 0;
  QList<int> filling;
  for (int c = 0; c < n; ++c) {
    if (!plan.shown[c])
      continue;
    if (specs_[c].width) {
      fixedPreferred += std::max(*specs_[c].width, mins[c]);
      fixedMin += mins[c];
    } else {
      filling.append(c);
      flexMin += mins[c];
    }
  }
  const auto share = [&](QList<int> columns, qreal free) {
    // Shares by flex; a column whose share is below its minimum gets the minimum and the others
    // share what is left, until every share holds.
    for (bool settled = false; !settled && !columns.isEmpty();) {
      settled = true;
      int flex = 0;
      for (int c : std::as_const(columns))
        flex += std::max(0, specs_[c].flex);
      for (int c : std::as_const(columns)) {
        const qreal w = flex > 0 ? free * std::max(0, specs_[c].flex) / flex : 0;
        if (w < mins[c]) {
          widths[c] = mins[c];
          free -= mins[c];
          columns.removeOne(c);
          settled = false;
          break;
        }
        widths[c] = w;
      }
    }
  };
  if (totalWidth >= fixedPreferred + flexMin) {
    for (int c = 0; c < n; ++c)
      if (plan.shown[c] && specs_[c].width)
        widths[c] = std::max(*specs_[c].width, mins[c]);
    share(filling, totalWidth - fixedPreferred);
  } else if (totalWidth >= fixedMin + flexMin) {
    // The filling columns at their minimum; the fixed ones give up what they have beyond theirs.
    const qreal spare = totalWidth - fixedMin - flexMin;
    const qreal slack = fixedPreferred - fixedMin;
    for (int c = 0; c < n; ++c) {
      if (!plan.shown[c])
        continue;
      if (specs_[c].width) {
        const qreal beyond = std::max(*specs_[c].width, mins[c]) - mins[c];
        widths[c] = mins[c] + (slack > 0 ? spare * beyond / slack : 0);
      } else {
        widths[c] = mins[c];
      }
    }
  } else {
    // Even the columns that stay do not fit. The filling ones (a subject) give up room first, down
    // to a third of their minimum, which still shows a few words: a short fixed one (a ticket's id)
    // cut would show nothing of use. Below that every column gets the same part of what it has.
    const qreal flexFloor = flexMin / 3;
    const bool fixedWhole = totalWidth >= fixedMin + flexFloor;
    const qreal part = fixedWhole                 ? 1
                       : fixedMin + flexFloor > 0 ? std::max<qreal>(0, totalWidth) / (fixedMin + flexFloor)
                                                  : 0;
    const qreal flexRoom = fixedWhole ? totalWidth - fixedMin : flexFloor * part;
    for (int c = 0; c < n; ++c) {
      if (!plan.shown[c])
        continue;
      widths[c] = specs_[c].width ? mins[c] * part : (flexMin > 0 ? flexRoom * mins[c] / flexMin : 0);
    }
  }
  qreal x = 0;
  for (int c = 0; c < n; ++c) {
    plan.boxes.append({x, widths[c]});
    x += widths[c];
  }
  return plan;
}

bool MorvelTableBase::isColumnShown(int column) const {
  return column >= 0 && column < specs_.size() && shownColumns()[column];
}

QList<bool> MorvelTableBase::shownColumns() const {
  if (isVisible())
    return columnPlan(contentWidth()).shown;
  // A table not on screen has no width that columns give way to: only the person's choice counts.
  QList<bool> shown;
  for (const ColumnSpec &c : specs_)
    shown.append(chosen_.value(c.key, true));
  return shown;
}

std::optional<bool> MorvelTableBase::columnChoice(int column) const {
  if (column < 0 || column >= specs_.size() || !chosen_.contains(specs_[column].key))
    return std::nullopt;
  return chosen_.value(specs_[column].key);
}

void MorvelTableBase::setColumnShown(int column, bool shown) {
  if (column < 0 || column >= specs_.size())
    return;
  const QList<bool> shownNow = shownColumns();
  if (!shown && shownNow.count(true) - (shownNow[column] ? 1 : 0) == 0)
    return; // a table without columns shows nothing at all
  const QString &key = specs_[column].key;
  if (chosen_.contains(key) && chosen_.value(key) == shown && shownNow[column] == shown)
    return;
  chosen_.insert(key, shown);
  relayoutColumns();
  if (onColumnsChosen_)
    onColumnsChosen_(chosen_);
}

QHash<QString, bool> MorvelTableBase::columnChoices() const {
  return chosen_;
}

void MorvelTableBase::setColumnChoices(const QHash<QString, bool> &choices) {
  QHash<QString, bool> known;
  for (const ColumnSpec &c : std::as_const(specs_)) {
    const auto it = choices.constFind(c.key);
    if (it != choices.cend())
      known.insert(c.key, *it);
  }
  // Choices that would hide every column are no choice at all.
  if (!known.isEmpty() && std::none_of(specs_.cbegin(), specs_.cend(),
                                       [&known](const ColumnSpec &c) { return known.value(c.key, true); }))
    known.clear();
  if (known == chosen_)
    return;
  chosen_ = std::move(known);
  relayoutColumns();
}

QList<MorvelMenuItem> MorvelTableBase::columnMenuItems() {
  QList<MorvelMenuItem> items;
  QPointer<MorvelTableBase> self(this);
  const QList<bool> shownNow = shownColumns();
  for (int c = 0; c < specs_.size(); ++c) {
    const bool shown = shownNow[c];
    items.append({specs_[c].label,
                  [self, c, shown] {
                    if (self)
                      self->setColumnShown(c, !shown);
                  },
                  shown ? std::optional<MorvelGlyph>(MorvelIcons::check) : std::nullopt});
  }
  return items;
}

void MorvelTableBase::showColumnMenu(QPoint globalPos) {
  if (!columnsChoosable_ || specs_.isEmpty())
    return;
  QWidget *host = morvelLayerHost(this);
  // Not awaited: the items' own actions carry the choice.
  (void)showMorvelMenu(this, columnMenuItems(), host ? QPointF(host->mapFromGlobal(globalPos)) : QPointF(),
                       0);
}

int MorvelTableBase::rowsLeft() const {
  return body_->isVisible() ? body_->viewport()->mapTo(this, QPoint()).x() : 0;
}

void MorvelTableBase::relayoutColumns() {
  const qreal total = contentWidth();
  // one plan for the header and every row of the table's width
  const ColumnPlan plan = columnPlan(total);
  header_->relayout(total, plan);
  for (MorvelTableRow *row : std::as_const(live_))
    layoutCells(row, row->width() == total ? plan : columnPlan(row->width()));
  if (plan.shown != lastShown_) {
    const bool first = lastShown_.isEmpty();
    lastShown_ = plan.shown;
    if (!first)
      Q_EMIT columnsShownChanged();
  }
}

void MorvelTableBase::changeEvent(QEvent *e) {
  QWidget::changeEvent(e);
  // The minimums are measured in the font and the words of now.
  if (e->type() == QEvent::FontChange || e->type() == QEvent::ApplicationFontChange ||
      e->type() == QEvent::LanguageChange) {
    minWidths_.clear();
    relayoutColumns();
  } else if (e->type() == QEvent::LayoutDirectionChange) {
    relayoutColumns();
  }
}

void MorvelTableBase::recomputeOrder() {
  const int n = sourceRowCount();
  order_.resize(std::size_t(n));
  std::iota(order_.begin(), order_.end(), 0);
  if (sortCol_) {
    for (int c = 0; c < specs_.size(); ++c) {
      if (specs_[c].key == *sortCol_ && specs_[c].sortable) {
        std::stable_sort(order_.begin(), order_.end(), [this, c](int a, int b) {
          return asc_ ? sourceLess(c, a, b) : sourceLess(c, b, a);
        });
        break;
      }
    }
  }
  keyIndexValid_ = false;
}

void MorvelTableBase::rowsChanged(const SourceTest &changed, const SourceTest &changedInColumns,
                                  const QList<int> &columns) {
  recomputeOrder();
  const bool none = rowCount() == 0;
  empty_->setVisible(none);
  body_->setVisible(!none);
  updateScrollRange();
  layoutRows(!changed && !changedInColumns, changed, changedInColumns, columns);
}

void MorvelTableBase::sortBy(int column) {
  if (column < 0 || column >= specs_.size() || !specs_[column].sortable)
    return;
  if (sortCol_ == specs_[column].key)
    asc_ = !asc_;
  else {
    sortCol_ = specs_[column].key;
    asc_ = true;
  }
  header_->repaintCells();
  rowsChanged();
}

void MorvelTableBase::updateScrollRange() {
  QScrollBar *bar = body_->verticalScrollBar();
  const int h = body_->viewport()->height();
  bar->setRange(0, std::max(0, rowCount() * rowHeight_ - h));
  bar->setPageStep(std::max(1, h));
  bar->setSingleStep(std::max(1, rowHeight_ / 2));
}

void MorvelTableBase::layoutRows(bool rebindAll, const SourceTest &changed,
                                 const SourceTest &changedInColumns, const QList<int> &columns) {
  QWidget *viewport = body_->viewport();
  const int n = rowCount();
  const int offset = scrollOffset();
  const int h = viewport->height();
  const int first = n > 0 ? std::clamp(offset / rowHeight_, 0, n - 1) : 0;
  const int last = n > 0 ? std::min(n - 1, (offset + h - 1) / rowHeight_) : -1;
  // A row keeps its widget while it stays in view, wherever it moves: a row inserted above the
  // others moves them, and each is only moved, not built again. Rows that left the view become
  // spare, ready for rows that enter it.
  QHash<QString, MorvelTableRow *> byKey;
  byKey.reserve(live_.size());
  for (MorvelTableRow *row : std::as_const(live_))
    byKey.insert(row->key_, row);
  QHash<int, MorvelTableRow *> kept;
  kept.reserve(std::max(0, last - first + 1));
  for (int i = first; i <= last; ++i) {
    if (MorvelTableRow *row = byKey.take(keyAt(i)))
      kept.insert(i, row);
  }
  // A row that left the view goes straight to one that entered it, still shown.
  QList<MorvelTableRow *> leaving = byKey.values();
  live_ = std::move(kept);
  const int w = viewport->width();
  for (int i = first; i <= last; ++i) {
    MorvelTableRow *row = live_.value(i, nullptr);
    if (!row) {
      if (!leaving.isEmpty())
        row = leaving.takeLast();
      else
        row = spare_.isEmpty() ? new MorvelTableRow(this, viewport) : spare_.takeLast();
      live_.insert(i, row);
      bindRow(row, i);
    } else if (rebindAll || (changed && changed(order_[std::size_t(i)]))) {
      bindRow(row, i);
    } else if (changedInColumns && changedInColumns(order_[std::size_t(i)])) {
      bindColumns(row, i, columns);
    } else if (row->index_ != i) {
      // its stripe, hover and cursor ring go by its place
      row->index_ = i;
      row->update();
    }
    const QRect geometry(0, i * rowHeight_ - offset, w, rowHeight_);
    if (row->geometry() != geometry) {
      const bool resized = row->width() != w || row->height() != rowHeight_;
      row->setGeometry(geometry);
      if (resized)
        layoutCells(row);
    }
    row->show();
  }
  for (MorvelTableRow *row : std::as_const(leaving)) {
    row->hide();
    row->setObjectName(QString());
    row->index_ = -1;
    spare_.append(row);
  }
  // the rows' width follows the scroll bar, which comes and goes with the rows; a push that keeps
  // the width lays no column out again
  const QRect headerGeometry(0, 0, width(), kHeaderHeight + 1);
  if (header_->geometry() != headerGeometry || w != headerWidth_) {
    header_->setGeometry(headerGeometry);
    relayoutColumns();
    headerWidth_ = w;
  }
}

void MorvelTableBase::bindRow(MorvelTableRow *row, int index) {
  const QString key = keyAt(index);
  // Shown again where it was, a row repaints only the cells that change: each cell repaints itself
  // when what it shows changes, and the row's own paint (stripe, selection) goes by its place.
  const bool inPlace = row->index_ == index && row->key_ == key;
  row->index_ = index;
  if (!inPlace) {
    row->key_ = key;
    row->setObjectName(QStringLiteral("row-") + key);
  }
  const int source = order_[std::size_t(index)];
  row->cells_.resize(specs_.size(), nullptr);
  for (int c = 0; c < specs_.size(); ++c)
    bindCell(row, c, source);
  layoutCells(row);
  if (!inPlace)
    row->update();
}

void MorvelTableBase::bindColumns(MorvelTableRow *row, int index, const QList<int> &columns) {
  const int source = order_[std::size_t(index)];
  row->cells_.resize(specs_.size(), nullptr);
  const ColumnPlan plan = columnPlan(row->width());
  for (int c : columns) {
    bindCell(row, c, source);
    layoutCell(row, plan, c);
  }
  if (row->index_ != index) {
    // its stripe, hover and cursor ring go by its place
    row->index_ = index;
    row->update();
  }
}

void MorvelTableBase::bindCell(MorvelTableRow *row, int column, int source) {
  QWidget *old = row->cells_[column];
  QWidget *cell = buildCell(column, source, old);
  if (cell == old)
    return;
  delete old;
  if (cell) {
    cell->setParent(row);
    cell->setAttribute(Qt::WA_TransparentForMouseEvents);
    cell->setFocusPolicy(Qt::NoFocus);
    cell->show();
  }
  row->cells_[column] = cell;
}

void MorvelTableBase::layoutCells(MorvelTableRow *row) {
  layoutCells(row, columnPlan(row->width()));
}

void MorvelTableBase::layoutCells(MorvelTableRow *row, const ColumnPlan &plan) {
  for (int c = 0; c < row->cells_.size(); ++c)
    layoutCell(row, plan, c);
}

void MorvelTableBase::layoutCell(MorvelTableRow *row, const ColumnPlan &plan, int column) {
  QWidget *cell = column < plan.boxes.size() ? row->cells_[column] : nullptr;
  if (!cell)
    return;
  const bool shown = plan.shown[column];
  if (cell->isVisibleTo(row) != shown)
    cell->setVisible(shown);
  if (!shown)
    return;
  const auto [boxX, boxWidth] = plan.boxes[column];
  const qreal boxW = std::max<qreal>(0, boxWidth - 2 * kCellPad);
  const QSize hint = cell->sizeHint();
  const QSizePolicy::Policy hp = cell->sizePolicy().horizontalPolicy();
  const qreal w =
      (hp == QSizePolicy::Fixed || hp == QSizePolicy::Maximum) ? std::min<qreal>(boxW, hint.width()) : boxW;
  const int ch = std::min(rowHeight_, std::max(1, hint.height()));
  // the cell stands at its box's start: the right under a right-to-left language
  const qreal x = boxX + kCellPad;
  const qreal visualX = row->isRightToLeft() ? row->width() - x - w : x;
  cell->setGeometry(int(std::lround(visualX)), (rowHeight_ - ch) / 2, int(std::lround(w)), ch);
}

void MorvelTableBase::refreshHover() {
  QWidget *viewport = body_->viewport();
  int next = -1;
  if (viewport->underMouse()) {
    const QPoint pos = viewport->mapFromGlobal(QCursor::pos());
    if (viewport->rect().contains(pos)) {
      const int i = (pos.y() + scrollOffset()) / rowHeight_;
      next = i < rowCount() ? i : -1;
    }
  }
  setHoverIndex(next);
}

void MorvelTableBase::setHoverIndex(int index) {
  if (index == hoverIndex_)
    return;
  const int previous = std::exchange(hoverIndex_, index);
  repaintRow(previous);
  repaintRow(hoverIndex_);
}

void MorvelTableBase::repaintRow(int index) {
  if (MorvelTableRow *row = rowWidget(index))
    row->update();
}

void MorvelTableBase::announceSelection() {
  morvelNotifyAccessible(this, QAccessible::SelectionWithin);
}

void MorvelTableBase::repaintRows() {
  for (MorvelTableRow *row : std::as_const(live_))
    row->update();
}

void MorvelTableBase::resizeEvent(QResizeEvent *) {
  header_->setGeometry(0, 0, width(), kHeaderHeight + 1);
  const QRect below(0, kHeaderHeight + 1, width(), std::max(0, height() - kHeaderHeight - 1));
  body_->setGeometry(below);
  empty_->setGeometry(below);
  relayoutColumns();
}

void MorvelTableBase::paintEvent(QPaintEvent *) {}

qint64 MorvelTableBase::nowMicros() const {
  return clock_ ? clock_() : stopwatch_.nsecsElapsed() / 1000;
}

void MorvelTableBase::click(int index) {
  if (index < 0 || index >= rowCount())
    return;
  QPointer<MorvelTableBase> self(this);
  setFocus(Qt::MouseFocusReason);
  // The row is known by its key from here on: the owner may replace the rows inside onSelect.
  const QString key = keyAt(index);
  moveCursor(key);
  if (onSelect_)
    onSelect_(QSet<QString>{key});
  if (self)
    tap(key);
}

void MorvelTableBase::showContextMenu(int index, QPoint globalPos) {
  if (index < 0 || index >= rowCount())
    return;
  QList<MorvelMenuItem> items = contextItems(order_[std::size_t(index)]);
  if (items.isEmpty())
    return;
  QWidget *host = morvelLayerHost(this);
  // Not awaited: the items' own actions carry the choice.
  (void)showMorvelMenu(this, std::move(items), host ? QPointF(host->mapFromGlobal(globalPos)) : QPointF(), 0);
}

void MorvelTableBase::tap(const QString &key) {
  const qint64 now = nowMicros();
  const qint64 interval = MorvelTiming::current().doubleClickMicros;
  const auto last = lastTap_.constFind(key);
  if (last == lastTap_.constEnd() || now - *last >= interval) {
    // Taps of other rows long ago are of no use any more.
    for (auto it = lastTap_.begin(); it != lastTap_.end();)
      it = now - *it >= interval ? lastTap_.erase(it) : std::next(it);
    lastTap_.insert(key, now);
    return;
  }
  // the second tap of a double click; a third tap starts a new pair
  lastTap_.remove(key);
  const int index = indexOfKey(key);
  if (index < 0)
    return; // the owner took the row away meanwhile
  Q_EMIT doubleClicked(index);
  open(order_[std::size_t(index)]);
}

void MorvelTableBase::moveCursor(const QString &key) {
  const int before = cursorRingIndex();
  cursor_ = key;
  repaintRow(before);
  repaintRow(cursorRingIndex());
}

void MorvelTableBase::choose(int index) {
  QPointer<MorvelTableBase> self(this);
  const QString key = keyAt(index);
  moveCursor(key);
  if (onSelect_)
    onSelect_(QSet<QString>{key});
  if (!self)
    return;
  const int now = indexOfKey(key);
  reveal(now);
  // A screen reader follows the keyboard from row to row.
  if (now >= 0 && hasFocus() && QAccessible::isActive()) {
    QAccessibleEvent moved(this, QAccessible::Focus);
    moved.setChild(now);
    QAccessible::updateAccessibility(&moved);
  }
}

int MorvelTableBase::cursorRingIndex() const {
  if (rowCount() == 0)
    return -1;
  // With nothing current the next arrow lands on the first row: that is where the cursor is.
  return std::max(currentIndex(), 0);
}

bool MorvelTableBase::showsCursorRing(int index) const {
  // The ring test is cheap; finding the cursor's row is not.
  return index >= 0 && morvelShowsFocusRing(this) && index == cursorRingIndex();
}

void MorvelTableBase::keyPressEvent(QKeyEvent *e) {
  const int n = rowCount();
  if (n == 0) {
    e->ignore();
    return;
  }
  const int c = currentIndex();
  int t = -1;
  switch (e->key()) {
  case Qt::Key_Down:
    t = std::clamp(c + 1, 0, n - 1);
    break;
  case Qt::Key_Up:
    t = c > 0 ? c - 1 : 0;
    break;
  case Qt::Key_Home:
    t = 0;
    break;
  case Qt::Key_End:
    t = n - 1;
    break;
  case Qt::Key_PageDown:
    t = std::clamp(c + kPageRows, 0, n - 1);
    break;
  case Qt::Key_PageUp:
    t = std::clamp(c - kPageRows, 0, n - 1);
    break;
  case Qt::Key_Return:
  case Qt::Key_Enter:
    if (c < 0) {
      e->ignore();
      return;
    }
    open(order_[std::size_t(c)]);
    e->accept();
    return;
  default:
    e->ignore();
    return;
  }
  choose(t);
  e->accept();
}

void MorvelTableBase::keyReleaseEvent(QKeyEvent *e) {
  e->ignore();
}

void MorvelTableBase::focusInEvent(QFocusEvent *e) {
  QWidget::focusInEvent(e);
  repaintRows();
}

void MorvelTableBase::focusOutEvent(QFocusEvent *e) {
  QWidget::focusOutEvent(e);
  repaintRows();
}

MorvelTableRow::MorvelTableRow(MorvelTableBase *table, QWidget *parent) : QWidget(parent), table_(table) {
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  setFocusPolicy(Qt::NoFocus);
}

bool MorvelTableRow::isSelected() const {
  return table_->selected_.contains(key_);
}

QColor MorvelTableRow::backgroundColor() const {
  const MorvelPalette &pal = MorvelTheme::of(this);
  if (isSelected())
    return table_->hasFocus() ? pal.selection : pal.pressed;
  if (table_->hoverIndex_ == index_)
    return pal.hover;
  if (isOdd()) {
    QColor c = pal.hover;
    c.setAlphaF(c.alphaF() * 0.4);
    return c;
  }
  return Qt::transparent;
}

bool MorvelTableRow::showsCursorRing() const {
  // A selected row shows focus through its colour already.
  return !isSelected() && table_->showsCursorRing(index_);
}

bool MorvelTableRow::event(QEvent *event) {
  // The cells let the mouse through to the row, so the row asks the cell under the pointer
  // whether it shows its text cut.
  if (event->type() == QEvent::ToolTip) {
    event->setAccepted(morvelForwardToolTip(this, static_cast<QHelpEvent *>(event)));
    return true;
  }
  return QWidget::event(event);
}

void MorvelTableRow::paintEvent(QPaintEvent *) {
  const QColor bg = backgroundColor();
  QPainter p(this);
  if (bg.alpha() > 0)
    p.fillRect(rect(), bg);
  if (showsCursorRing())
    paintMorvelFocusRing(p, rect(), 4, this);
}

void MorvelTableRow::mousePressEvent(QMouseEvent *e) {
  if (e->button() == Qt::RightButton) {
    table_->showContextMenu(index_, e->globalPosition().toPoint());
    return;
  }
  if (e->button() != Qt::LeftButton) {
    e->ignore();
    return;
  }
  table_->click(index_);
}

void MorvelTableRow::enterEvent(QEnterEvent *) {
  table_->setHoverIndex(index_);
}

void MorvelTableRow::leaveEvent(QEvent *) {
  if (table_->hoverIndex_ == index_)
    table_->setHoverIndex(-1);
}

} // namespace norvale
