/*
 * Lays out a navigation column and turns mouse and key input on its rows into calls to the owner's
 * callbacks. Setting items leads to a rebuild, which updates the rows in place or makes new ones
 * and then reapplies the selection. Rows report context menus and drops to the sidebar through a
 * back pointer, while clicks run a function the sidebar gave them. Keyboard focus stays on the
 * sidebar itself: rows ask it where the cursor is when they paint, so a cursor move must also
 * update the rows.
 */
#include "kit/morvel_sidebar.h"

#include "kit/morvel_direction.h"
#include "kit/morvel_editor_style.h"
#include "kit/morvel_focus_ring.h"
#include "kit/morvel_label.h"
#include "kit/morvel_text.h"
#include "kit/morvel_theme.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace norvale {

namespace {
constexpr qreal kIcon = 15;
}

MorvelSidebar::MorvelSidebar(QWidget *parent) : QWidget(parent) {
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  auto *scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto *list = new QWidget();
  rows_ = new QVBoxLayout(list);
  rows_->setContentsMargins(8, 6, 8, 6);
  rows_->setSpacing(0);
  // The stretch stays the last entry of the layout: it pushes the rows to the top, and rebuild
  // inserts in front of it.
  rows_->addStretch(1);
  scroll->setWidget(list);
  morvelPrepareScrollArea(scroll, &MorvelPalette::sidebar);
  column_->addWidget(scroll, 1);
  // Tab reaches the sidebar but a click does not focus it, so using the mouse leaves the keyboard
  // where it was.
  setFocusPolicy(Qt::TabFocus);
  morvelFollowTheme(this);
}

void MorvelSidebar::setItems(QList<MorvelSidebarItem> items) {
  items_ = std::move(items);
  rebuild();
}

// The id is kept even when no row has it yet; rebuild applies it again once the items arrive.
// onSelect_ is not called from here, so the owner can call this from that callback without a loop.
void MorvelSidebar::setSelected(const QString &id) {
  selected_ = id;
  for (int i = 0; i < rows_->count(); ++i) {
    if (auto *row = qobject_cast<MorvelSidebarRow *>(rows_->itemAt(i)->widget()))
      row->setSelected(row->item().id == selected_);
  }
}

// Finds the row by object name, so the prefix must match the one the row sets in its constructor
// and in setItem. Null when no row has the id.
MorvelSidebarRow *MorvelSidebar::row(const QString &id) const {
  return findChild<MorvelSidebarRow *>(QStringLiteral("sidebar-") + id);
}

void MorvelSidebar::rebuild() {
  // Rows are kept when the items keep their ids (counts change often, the structure rarely).
  QList<MorvelSidebarRow *> existing;
  for (int i = 0; i < rows_->count(); ++i) {
    if (auto *row = qobject_cast<MorvelSidebarRow *>(rows_->itemAt(i)->widget()))
      existing.append(row);
  }
  // A changed heading also counts as a new structure, because headings are separate labels that
  // setItem on a row does not touch.
  bool same = existing.size() == items_.size();
  for (int i = 0; same && i < items_.size(); ++i)
    same = existing[i]->item().id == items_[i].id && existing[i]->item().heading == items_[i].heading;
  if (same) {
    for (int i = 0; i < items_.size(); ++i)
      existing[i]->setItem(items_[i]);
  } else {
    // Deleted at once, not later: a deleted widget leaves its layout, so the count used below
    // covers only the stretch and what this loop adds.
    qDeleteAll(existing);
    qDeleteAll(headings_);
    headings_.clear();
    for (const MorvelSidebarItem &item : items_) {
      if (item.heading) {
        auto *heading = new MorvelLabel(
            *item.heading,
            [](const QWidget *w) { return MorvelText::caption(w, MorvelTheme::of(w).textSecondary); },
            rows_->parentWidget());
        heading->setObjectName(QStringLiteral("sidebar-heading-") + item.id);
        heading->setContentsMargins(8, 12, 8, 4);
        // Inserting at count - 1 keeps the stretch last: with only the stretch the first widget
        // goes to 0, the next to 1, and so on.
        rows_->insertWidget(rows_->count() - 1, heading);
        headings_.append(heading);
      }
      const QString id = item.id;
      // The function captures the id by value and reads onSelect_ at the time of the click, so the
      // callback may be set or replaced after the rows exist. A row updated in place keeps this
      // function, which stays right because its id has not changed.
      auto *row = new MorvelSidebarRow(
          item, this,
          [this, id] {
            if (onSelect_)
              onSelect_(id);
          },
          rows_->parentWidget());
      rows_->insertWidget(rows_->count() - 1, row);
    }
  }
  setSelected(selected_);
}

void MorvelSidebar::setHeader(QWidget *header) {
  // Setting the widget already shown keeps it: a refresh must not delete what it passes in again.
  if (header == header_)
    return;
  if (header_)
    header_->deleteLater();
  // The layout takes the widget over as a child of the sidebar, and the next call with another
  // one, or with null, deletes it. The QPointer turns null if it is deleted elsewhere.
  header_ = header;
  if (header_)
    column_->insertWidget(0, header_);
}

void MorvelSidebar::setFooter(QWidget *footer) {
  if (footer == footer_)
    return;
  if (footer_)
    footer_->deleteLater();
  footer_ = footer;
  if (footer_)
    column_->addWidget(footer_);
}

void MorvelSidebar::contextMenuFor(const QString &id, QPoint globalPos) {
  if (onContextMenu_)
    onContextMenu_(id, globalPos);
}

// The pressed row keeps the mouse until release, so the row under the pointer never sees the drop;
// it is looked up here by global position. A drop on the dragged row itself or outside the rows
// does nothing.
void MorvelSidebar::dropped(const QString &dragged, QPoint globalPos) {
  for (MorvelSidebarRow *r : rows()) {
    if (r->rect().contains(r->mapFromGlobal(globalPos))) {
      if (onDrop_ && r->item().id != dragged)
        onDrop_(dragged, r->item().id);
      return;
    }
  }
}

QList<MorvelSidebarRow *> MorvelSidebar::rows() const {
  QList<MorvelSidebarRow *> out;
  for (int i = 0; i < rows_->count(); ++i) {
    if (auto *row = qobject_cast<MorvelSidebarRow *>(rows_->itemAt(i)->widget()))
      out.append(row);
  }
  return out;
}

// Falls back in steps, since cursor_ may name an item that is gone: the cursor if it still exists,
// then the selected item, then the first one. The result is empty only without items or when the
// item's own id is.
QString MorvelSidebar::keyboardCursor() const {
  for (const MorvelSidebarItem &item : items_) {
    if (item.id == cursor_)
      return cursor_;
  }
  for (const MorvelSidebarItem &item : items_) {
    if (item.id == selected_)
      return selected_;
  }
  return items_.isEmpty() ? QString() : items_.first().id;
}

// The range check also covers an empty list, where End asks for -1 and Up for 0.
void MorvelSidebar::moveCursorTo(int index) {
  if (index < 0 || index >= items_.size())
    return;
  cursor_ = items_[index].id;
  for (MorvelSidebarRow *row : rows()) {
    // Rows work out their ring while painting, so both the row losing it and the one gaining it
    // need an update.
    row->update();
    if (row->item().id == cursor_ && hasFocus()) {
      QAccessibleEvent moved(row, QAccessible::Focus);
      QAccessible::updateAccessibility(&moved);
    }
  }
}

void MorvelSidebar::focusInEvent(QFocusEvent *e) {
  // Coming back to the sidebar starts from the selected row, not from where the arrows left off.
  cursor_ = selected_;
  QWidget::focusInEvent(e);
  for (MorvelSidebarRow *row : rows())
    row->update();
}

void MorvelSidebar::keyPressEvent(QKeyEvent *e) {
  const QString current = keyboardCursor();
  int c = -1;
  for (int i = 0; i < items_.size(); ++i) {
    if (items_[i].id == current)
      c = i;
  }
  const int n = int(items_.size());
  // Asked before the built-in keys, so the owner can override even the arrows; it is skipped when
  // there is no row to name.
  if (onKey_ && c >= 0 && onKey_(current, e)) {
    e->accept();
    return;
  }
  if (e->key() == Qt::Key_Menu && c >= 0) {
    if (MorvelSidebarRow *r = row(current))
      contextMenuFor(current, r->mapToGlobal(QPoint(r->width() / 2, r->height())));
    e->accept();
    return;
  }
  switch (e->key()) {
  case Qt::Key_Up:
    moveCursorTo(std::max(c - 1, 0));
    break;
  case Qt::Key_Down:
    // With 3 items, 0 goes to 1, while 2 gives min(3, 2) and stays on the last row.
    moveCursorTo(std::min(c + 1, n - 1));
    break;
  case Qt::Key_Home:
    moveCursorTo(0);
    break;
  case Qt::Key_End:
    moveCursorTo(n - 1);
    break;
  case Qt::Key_Return:
  case Qt::Key_Enter:
  case Qt::Key_Space:
    // Holding the key down chooses once: the repeats are accepted but do nothing.
    if (c < 0 || e->isAutoRepeat())
      break;
    if (onSelect_)
      onSelect_(current);
    break;
  default:
    QWidget::keyPressEvent(e);
    return;
  }
  e->accept();
}

void MorvelSidebar::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), MorvelTheme::of(this).sidebar);
}

MorvelSidebarRow::MorvelSidebarRow(MorvelSidebarItem item, MorvelSidebar *sidebar,
                                   std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), item_(std::move(item)), sidebar_(sidebar), onTap_(std::move(onTap)) {
  setObjectName(QStringLiteral("sidebar-") + item_.id);
  setAttribute(Qt::WA_Hover);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  morvelFollowTheme(this);
}

void MorvelSidebarRow::setItem(MorvelSidebarItem item) {
  item_ = std::move(item);
  setObjectName(QStringLiteral("sidebar-") + item_.id);
  update();
}

void MorvelSidebarRow::setSelected(bool selected) {
  if (selected == selected_)
    return;
  selected_ = selected;
  update();
}

bool MorvelSidebarRow::showsFocusRing() const {
  // The focus test is made on the sidebar, as the row itself does not hold the focus.
  return morvelShowsFocusRing(sidebar_) && sidebar_->keyboardCursor() == item_.id;
}

QColor MorvelSidebarRow::backgroundColor() const {
  const MorvelPalette &pal = MorvelTheme::of(this);
  // Selection wins over hover, so a selected row looks the same under the pointer.
  if (selected_)
    return pal.accent;
  return hovered_ ? pal.hover : QColor(Qt::transparent);
}

QColor MorvelSidebarRow::labelColor() const {
  return selected_ ? MorvelTheme::of(this).onAccent : MorvelTheme::of(this).text;
}
QColor MorvelSidebarRow::iconColor() const {
  return selected_ ? MorvelTheme::of(this).onAccent : MorvelTheme::of(this).accent;
}
QColor MorvelSidebarRow::badgeColor() const {
  return selected_ ? MorvelTheme::of(this).onAccent : MorvelTheme::of(this).textSecondary;
}

// The 12 added here must match the insets in paintEvent. A line height of 17.6 gives 29.6, rounded
// up to 30, which leaves 18 for the content.
QSize MorvelSidebarRow::sizeHint() const {
  const qreal lh = MorvelText::body(this).lineHeightPx();
  // 1 point of margin above and below, 5 of padding
  return {120, int(std::ceil(std::max(lh, kIcon) + 10 + 2))};
}

bool MorvelSidebarRow::event(QEvent *e) {
  if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave) {
    hovered_ = e->type() == QEvent::HoverEnter;
    update();
  }
  return QWidget::event(e);
}

void MorvelSidebarRow::mousePressEvent(QMouseEvent *e) {
  if (e->button() == Qt::LeftButton)
    pressedAt_ = e->position().toPoint();
  dragging_ = false;
  QWidget::mousePressEvent(e);
}

void MorvelSidebarRow::mouseMoveEvent(QMouseEvent *e) {
  // A small shake during a click stays a click. With a start distance of 10, a move of 6 across
  // and 4 down adds up to 10 and starts the drag.
  if (pressedAt_ && !dragging_ &&
      (e->position().toPoint() - *pressedAt_).manhattanLength() >= QApplication::startDragDistance()) {
    dragging_ = true;
    setCursor(Qt::ClosedHandCursor);
  }
  QWidget::mouseMoveEvent(e);
}

void MorvelSidebarRow::mouseReleaseEvent(QMouseEvent *e) {
  // The press state is cleared before any callback runs. A finished drag never counts as a click,
  // even when it ends on the same row.
  const bool dragged = std::exchange(dragging_, false);
  pressedAt_.reset();
  if (e->button() != Qt::LeftButton)
    return;
  if (dragged) {
    setCursor(Qt::PointingHandCursor);
    sidebar_->dropped(item_.id, e->globalPosition().toPoint());
    return;
  }
  // Letting go outside the row cancels the click.
  if (rect().contains(e->position().toPoint()) && onTap_)
    onTap_();
}

void MorvelSidebarRow::contextMenuEvent(QContextMenuEvent *e) {
  sidebar_->contextMenuFor(item_.id, e->globalPos());
  e->accept();
}

void MorvelSidebarRow::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Positions below are worked out left to right and mirrored by the morvelVisual helpers when
  // drawn. In a row 200 wide the icon takes 8 to 23 and the label starts at 31.
  const QRectF box = QRectF(rect()).adjusted(0, 1, 0, -1);
  const QColor bg = backgroundColor();
  if (bg.alpha() > 0) {
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(box, 6, 6);
  }
  if (showsFocusRing()) {
    paintMorvelFocusRing(p, box, 6, this, selected_ ? MorvelRingSurface::accent : MorvelRingSurface::plain);
  }
  const QRectF inner = box.adjusted(8, 5, -8, -5);
  paintMorvelGlyph(p, morvelVisualRect(this, QRectF(inner.left(), inner.top(), kIcon, inner.height())),
                   item_.icon, kIcon, iconColor());
  // The badge is measured first because the label gets what is left. At 200 wide, a badge of 20
  // stands at 172 to 192 and moves the label's limit to 164, leaving 133 for the text.
  qreal right = inner.right();
  if (item_.badge) {
    const MorvelTextStyle cs = MorvelText::caption(this, badgeColor());
    const QFontMetricsF fm(cs.font);
    const qreal bw = fm.horizontalAdvance(*item_.badge);
    p.setFont(cs.font);
    p.setPen(cs.color);
    p.drawText(
        QPointF(morvelVisualX(this, right - bw, bw), inner.center().y() - fm.height() / 2 + fm.ascent()),
        *item_.badge);
    right -= bw + 8;
  }
  const MorvelTextStyle s = MorvelText::body(this, labelColor());
  const QFontMetricsF fm(s.font);
  const qreal x = inner.left() + kIcon + 8;
  p.setFont(s.font);
  p.setPen(s.color);
  const QString label = fm.elidedText(item_.label, Qt::ElideRight, std::max<qreal>(0, right - x));
  // The direction comes from the label's own text, which may differ from that of the interface.
  p.setLayoutDirection(morvelTextDirection(label));
  p.drawText(QPointF(morvelVisualX(this, x, fm.horizontalAdvance(label)),
                     inner.center().y() - fm.height() / 2 + fm.ascent()),
             label);
}

} // namespace norvale
