/*
 * Draws a box with the marked label or a placeholder and opens a menu of the options below it.
 * Clicks and keys lead to openMenu, whose items call choiceMade with their index; the box itself
 * changes only when showChoices brings a new mark. expanded_ spans the time from opening until the
 * menu's task ends, and keeps a second menu from opening meanwhile.
 */
#include "kit/morvel_select.h"
#include "kit/morvel_direction.h"
#include "kit/morvel_outlined_box.h"

#include "kit/morvel_app.h"
#include "kit/morvel_cut_text.h"
#include "kit/morvel_focus_ring.h"
#include "kit/morvel_text.h"
#include "kit/morvel_theme.h"

#include <QCoro/QCoroTask>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <cmath>

namespace norvale {

namespace {
constexpr qreal kChevron = 11;
}

MorvelSelectBase::MorvelSelectBase(QWidget *parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
  // A click focuses it too, so that the menu hands focus back to the box either way.
  setFocusPolicy(Qt::StrongFocus);
  setFixedWidth(width_);
  morvelFollowTheme(this);
}

void MorvelSelectBase::setPlaceholder(const QString &placeholder) {
  placeholder_ = placeholder;
  update();
}

void MorvelSelectBase::setBoxWidth(int width) {
  width_ = width;
  setFixedWidth(width);
}

void MorvelSelectBase::showChoices(QStringList labels, int current) {
  if (labels == labels_ && current == current_)
    return;
  // Taken before labels_ is replaced. Going from A, B with B marked to N, A, B with B marked moves
  // the index from 1 to 2 but needs no repaint. The mark is compared as well, since a label may
  // read the same as the placeholder yet has another colour.
  const QString shownBefore = shownText();
  const bool chosenBefore = current_ >= 0;
  labels_ = std::move(labels);
  current_ = current;
  // The box shows the chosen label alone: options coming or going around it (a network that has
  // just sent its first ticket) change nothing on screen.
  if (shownText() != shownBefore || (current_ >= 0) != chosenBefore)
    update();
}

// A current_ of 0 or more indexes labels_ directly, so showChoices must be given an index within
// its labels, or a negative one.
QString MorvelSelectBase::shownText() const {
  return current_ >= 0 ? labels_[current_] : placeholder_;
}

QString MorvelSelectBase::paintedText() const {
  const QFontMetricsF fm(MorvelText::body(this).font);
  // 8 at each edge, 6 between text and chevron, and the chevron: a box 170 wide leaves 137 for the
  // text.
  return fm.elidedText(shownText(), Qt::ElideRight, width() - 8 - 8 - 6 - kChevron);
}

bool MorvelSelectBase::event(QEvent *event) {
  // (what is shown is measured for a tip only: every other event passes straight on)
  if (event->type() == QEvent::ToolTip && morvelAnswerCutTextTip(this, event, shownText(), paintedText()))
    return true;
  return QWidget::event(event);
}

QColor MorvelSelectBase::shownColor() const {
  const MorvelPalette &pal = MorvelTheme::of(this);
  return current_ >= 0 ? pal.text : pal.textTertiary;
}

QSize MorvelSelectBase::sizeHint() const {
  const MorvelTextStyle s = MorvelText::body(this);
  return {width_, int(std::ceil(std::max(s.lineHeightPx(), kChevron) + 10))};
}

QPointF MorvelSelectBase::menuPosition() const {
  QWidget *host = morvelLayerHost(this);
  // QRect's bottom is the last row inside, so 1 reaches the true edge and 2 is the gap: in a box
  // 26 high, 25 + 3 = 28.
  const QPoint corner = rect().bottomLeft() + QPoint(0, 1 + 2);
  return host ? QPointF(mapTo(host, corner)) : QPointF(corner);
}

QList<MorvelMenuItem> MorvelSelectBase::menuItems() {
  QList<MorvelMenuItem> items;
  QPointer<MorvelSelectBase> self(this);
  for (int i = 0; i < labels_.size(); ++i) {
    MorvelMenuItem item;
    item.label = labels_[i];
    if (i == current_)
      item.icon = MorvelIcons::check;
    // The pointer turns null if the box is destroyed, so an item chosen after that does nothing.
    item.onChosen = [self, i] {
      if (self)
        self->choiceMade(i);
    };
    items.append(item);
  }
  return items;
}

void MorvelSelectBase::openMenu() {
  if (expanded_)
    return;
  setFocus(Qt::OtherFocusReason);
  // Set before the event goes out, so that whoever answers it by reading isExpanded gets the new
  // state.
  expanded_ = true;
  QAccessibleStateChangeEvent opened(this, expandedState());
  QAccessible::updateAccessibility(&opened);
  // Not awaited: the choice comes back through onChanged; only the expanded state waits for it.
  QPointer<MorvelSelectBase> self(this);
  QCoro::connect(showMorvelMenu(this, menuItems(), menuPosition(), width(), current_), this, [self] {
    if (!self)
      return;
    self->expanded_ = false;
    QAccessibleStateChangeEvent closed(self.data(), expandedState());
    QAccessible::updateAccessibility(&closed);
  });
}

// The event names the bits that changed, not their new values, so opening and closing both send
// the same two.
QAccessible::State MorvelSelectBase::expandedState() {
  QAccessible::State changed;
  changed.expanded = true;
  changed.collapsed = true;
  return changed;
}

void MorvelSelectBase::mouseReleaseEvent(QMouseEvent *e) {
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
    openMenu();
}

void MorvelSelectBase::keyPressEvent(QKeyEvent *e) {
  switch (e->key()) {
  case Qt::Key_Space:
  case Qt::Key_Return:
  case Qt::Key_Enter:
  case Qt::Key_Down:
    // A held key would otherwise reopen the menu after it closes. Repeats are still accepted, so
    // they do not reach a parent.
    if (!e->isAutoRepeat())
      openMenu();
    e->accept();
    return;
  default:
    QWidget::keyPressEvent(e);
  }
}

void MorvelSelectBase::paintEvent(QPaintEvent *) {
  const MorvelPalette &pal = MorvelTheme::of(this);
  QPainter p(this);
  paintMorvelOutlinedBox(p, rect(), pal.control, pal.controlEdge, 6);
  const MorvelTextStyle s = MorvelText::body(this, shownColor());
  const QFontMetricsF fm(s.font);
  p.setFont(s.font);
  p.setPen(s.color);
  const QString shown = paintedText();
  p.setLayoutDirection(morvelTextDirection(shown));
  // The point given to drawText is the baseline, hence the ascent: in a box 26 high, a font 16
  // high with an ascent of 12 sits at 5 + 12 = 17.
  p.drawText(QPointF(morvelVisualX(this, 8, fm.horizontalAdvance(shown)),
                     (height() - fm.height()) / 2 + fm.ascent()),
             shown);
  paintMorvelGlyph(p, morvelVisualRect(this, QRectF(width() - 8 - kChevron, 0, kChevron, height())),
                   MorvelIcons::chevronDown, kChevron, pal.textSecondary);
  if (morvelShowsFocusRing(this))
    paintMorvelFocusRing(p, rect(), 6, this);
}

} // namespace norvale
