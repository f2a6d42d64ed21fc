/*
 * Builds a pop-up menu as a panel of rows inside a MorvelLayer and suspends the calling coroutine
 * until that layer reports its result. The panel keeps the index of the lit row and the rows ask
 * it rather than storing a state of their own, so pointer and keyboard move the same light and at
 * most one row has it. A click or a key press ends in the panel's single callback, which closes
 * the layer first and runs the item's action afterwards. Keys the panel has no use for are
 * ignored, so that they travel on to the layer.
 */
#include "kit/morvel_menu.h"
#include "kit/morvel_direction.h"
#include "kit/morvel_outlined_box.h"

#include "kit/morvel_app.h"
#include "kit/morvel_focus_ring.h"
#include "kit/morvel_layer.h"
#include "kit/morvel_text.h"
#include "kit/morvel_theme.h"

#include <QAccessible>
#include <QCoro/QCoroSignal>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

namespace norvale {

namespace {

// Caps the requested minimum width too; a label too long for it is elided when its row paints.
constexpr qreal kMaxMenuWidth = 360;

} // namespace

MorvelMenuRow::MorvelMenuRow(MorvelMenuItem item, MorvelMenuPanel *panel, int index)
    : QWidget(panel), item_(std::move(item)), panel_(panel), index_(index) {
  setObjectName(QStringLiteral("menu-item-%1").arg(index));
  setAccessibleName(item_.label);
  setAttribute(Qt::WA_Hover);
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

bool MorvelMenuRow::hovered() const {
  return panel_->activeIndex() == index_;
}

QSize MorvelMenuRow::sizeHint() const {
  const MorvelTextStyle s = MorvelText::body(this);
  // The 16 is 8 of padding on both sides, and 19 more is kept for an icon even when only another
  // row has one. A label 100.4 wide in such a menu needs 135.4, which gives a hint of 137.
  qreal w = 16 + QFontMetricsF(s.font).horizontalAdvance(item_.label);
  if (item_.icon || panel_->hasIcons())
    w += 13 + 6;
  return {int(std::ceil(w)) + 1, int(std::ceil(s.lineHeightPx() + 8))};
}

bool MorvelMenuRow::event(QEvent *e) {
  // Leaving clears the light only while this row still has it: if the keyboard has moved it on,
  // the departing pointer must not put the other row out.
  if (e->type() == QEvent::HoverEnter)
    panel_->setActiveIndex(index_);
  else if (e->type() == QEvent::HoverLeave && panel_->activeIndex() == index_)
    panel_->setActiveIndex(-1);
  return QWidget::event(e);
}

// A button released after dragging off the row chooses nothing.
void MorvelMenuRow::mouseReleaseEvent(QMouseEvent *e) {
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
    panel_->choose(index_);
}

void MorvelMenuRow::paintEvent(QPaintEvent *) {
  const MorvelPalette &pal = MorvelTheme::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool lit = hovered();
  const QColor fg = lit ? pal.onAccent : pal.text;
  if (lit) {
    p.setPen(Qt::NoPen);
    p.setBrush(pal.accent);
    p.drawRoundedRect(QRectF(rect()), 4, 4);
  }
  qreal x = 8;
  if (item_.icon)
    paintMorvelGlyph(p, morvelVisualRect(this, QRectF(x, 0, 13, height())), *item_.icon, 13, fg);
  if (item_.icon || panel_->hasIcons())
    x += 13 + 6;
  const MorvelTextStyle s = MorvelText::body(this, fg);
  p.setFont(s.font);
  p.setPen(fg);
  const QFontMetricsF fm(s.font);
  // The label gets what is left after its start and 8 at the end: in a row 200 wide with icons, x
  // is 27 and 165 remains.
  const QString text = fm.elidedText(item_.label, Qt::ElideRight, width() - x - 8);
  p.setLayoutDirection(morvelTextDirection(text));
  // Text is placed by its baseline, so the ascent is added to the centred top: height 28, font
  // height 18 and ascent 14 give 19.
  p.drawText(
      QPointF(morvelVisualX(this, x, fm.horizontalAdvance(text)), (height() - fm.height()) / 2 + fm.ascent()),
      text);
}

MorvelMenuPanel::MorvelMenuPanel(const QList<MorvelMenuItem> &items, qreal minWidth,
                                 std::function<void(const MorvelMenuItem &)> choose)
    : minWidth_(minWidth), choose_(std::move(choose)) {
  setObjectName(QStringLiteral("morvel-menu"));
  // The panel holds the keyboard while it is open; its rows are lit, never focused.
  setFocusPolicy(Qt::StrongFocus);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(4, 4, 4, 4);
  column->setSpacing(0);
  hasIcons_ =
      std::any_of(items.cbegin(), items.cend(), [](const MorvelMenuItem &item) { return bool(item.icon); });
  for (const MorvelMenuItem &item : items) {
    auto *row = new MorvelMenuRow(item, this, int(rows_.size()));
    rows_.append(row);
    column->addWidget(row);
  }
  morvelFollowTheme(this);
}

QSize MorvelMenuPanel::sizeHint() const {
  const QSize natural = layout()->sizeHint();
  // The inner min keeps the lower bound from passing the upper one, which std::clamp does not
  // allow. A minWidth of 400 gives 360; a minWidth of 200 with rows that need 250 gives 250.
  const qreal w = std::clamp(qreal(natural.width()), std::min(minWidth_, kMaxMenuWidth), kMaxMenuWidth);
  return {int(std::ceil(w)), natural.height()};
}

void MorvelMenuPanel::setActiveIndex(int index) {
  // -1 is valid and puts the light out; an index past the rows is ignored and the present row
  // stays lit.
  if (index < -1 || index >= rows_.size() || index == active_)
    return;
  const int previous = std::exchange(active_, index);
  if (previous >= 0)
    rows_[previous]->update();
  if (active_ >= 0) {
    rows_[active_]->update();
    if (hasFocus()) {
      // A screen reader follows the lit row as it would a focused one.
      QAccessibleEvent lit(rows_[active_], QAccessible::Focus);
      QAccessible::updateAccessibility(&lit);
    }
  }
}

void MorvelMenuPanel::choose(int index) {
  if (index >= 0 && index < rows_.size())
    choose_(rows_[index]->item());
}

void MorvelMenuPanel::keyPressEvent(QKeyEvent *e) {
  const int n = int(rows_.size());
  // The arrows stop at the ends: with three rows, Down on row 2 stays there. With none lit, Down
  // starts at the first row and Up at the last. Return with no lit row chooses nothing but is
  // still accepted, so it does not travel on.
  switch (e->key()) {
  case Qt::Key_Down:
    setActiveIndex(active_ < 0 ? 0 : std::min(active_ + 1, n - 1));
    break;
  case Qt::Key_Up:
    setActiveIndex(active_ < 0 ? n - 1 : std::max(active_ - 1, 0));
    break;
  case Qt::Key_Home:
  case Qt::Key_PageUp:
    setActiveIndex(0);
    break;
  case Qt::Key_End:
  case Qt::Key_PageDown:
    setActiveIndex(n - 1);
    break;
  case Qt::Key_Return:
  case Qt::Key_Enter:
  case Qt::Key_Space:
    if (active_ >= 0)
      choose(active_);
    break;
  case Qt::Key_Tab:
  case Qt::Key_Backtab:
    break; // a menu is left with Escape or a choice, not by Tab
  default:
    if (!jumpToLetter(e->text())) {
      e->ignore(); // Escape and the rest go to the layer
      return;
    }
  }
  e->accept();
}

bool MorvelMenuPanel::jumpToLetter(const QString &typed) {
  if (typed.size() != 1 || !typed.at(0).isLetterOrNumber() || rows_.isEmpty())
    return false;
  const int n = int(rows_.size());
  // The next row after the lit one whose label starts with the letter, round to the top.
  for (int step = 1; step <= n; ++step) {
    // With four rows and row 2 lit the order is 3, 0, 1, 2: the lit row is tried last, so
    // repeating a letter cycles through its matches. With none lit the search begins at row 0.
    const int i = ((active_ < 0 ? -1 : active_) + step + n) % n;
    if (rows_[i]->item().label.startsWith(typed, Qt::CaseInsensitive)) {
      setActiveIndex(i);
      return true;
    }
  }
  return true; // a letter that starts no row is still the menu's
}

void MorvelMenuPanel::paintEvent(QPaintEvent *) {
  const MorvelPalette &pal = MorvelTheme::of(this);
  QPainter p(this);
  paintMorvelOutlinedBox(p, rect(),
                         pal.isDark() ? QColor::fromRgba(0xFF3A3A3C) : QColor::fromRgba(0xFFF7F7F7),
                         pal.separator, 8);
}

QCoro::Task<> showMorvelMenu(QWidget *context, QList<MorvelMenuItem> items, QPointF position, qreal minWidth,
                             int activeIndex) {
  if (items.isEmpty())
    co_return;
  QWidget *host = morvelLayerHost(context);
  if (!host)
    co_return;
  // Held by the coroutine's frame, so it lasts through the wait below whatever becomes of the
  // layer.
  auto result = std::make_unique<MorvelLayerResult>();
  // The panel needs its callback before the layer exists, so the callback shares this holder,
  // which is filled once the layer is built. The QPointer turns null when the layer is deleted,
  // and a late choice then does nothing.
  auto layer = std::make_shared<QPointer<MorvelLayer>>();
  auto choose = [layer](const MorvelMenuItem &item) {
    MorvelLayer *open = *layer;
    if (!open || open->isClosing())
      return;
    // The menu is gone before the choice runs, so a choice may open a sheet of its own.
    std::function<void()> chosen = item.onChosen;
    // The action was copied first because the item belongs to a row of the panel being closed.
    open->close(std::nullopt);
    if (chosen)
      chosen();
  };
  auto *panel = new MorvelMenuPanel(items, minWidth, choose);
  // Opened from the keyboard, the menu lights a row at once so that Return has something to pick.
  if (activeIndex < 0 && MorvelFocusRing::instance().keyboardMode())
    activeIndex = 0;
  panel->setActiveIndex(activeIndex);
  auto *shown = new MorvelLayer(host, panel, MorvelLayer::Kind::menu);
  *layer = shown;
  shown->closeWithOpener(context);
  shown->setRequestedPosition(position);
  shown->setResult(result.get());
  shown->open();
  // The layer may already be done when open() returns; finished() has then been emitted, and
  // waiting for it would never resume.
  if (!result->isDone())
    co_await qCoro(result.get(), &MorvelLayerResult::finished);
}

} // namespace norvale
