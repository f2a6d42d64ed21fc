/*
 * Paints a push button and turns mouse, keyboard and assistive presses into one action. Whether it
 * reacts depends on isActive(), so whatever changes the callback or the busy state must go through
 * refreshInteraction(), which brings focus policy, cursor and pressed state into line. Mouse
 * release, activation keys and press() all end in run(), which emits activated() before calling
 * the callback. Colours are worked out from kind and state at each paint.
 */
#include "kit/morvel_button.h"

#include "kit/morvel_direction.h"
#include "kit/morvel_focus_ring.h"
#include "kit/morvel_palette.h"
#include "kit/morvel_spinner.h"
#include "kit/morvel_text.h"
#include "kit/morvel_theme.h"
#include "kit/morvel_timing.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <cmath>

namespace norvale {

namespace {

constexpr qreal kIconSize = 14;
// The spinner takes 12 across. sizeHint() and paintEvent() each add up the same widths and gaps,
// so a change in one must be made in the other, or the content no longer fits its padding.
constexpr qreal kSpinnerRadius = 6;

} // namespace

MorvelButton::MorvelButton(const QString &label, MorvelButtonKind kind, std::function<void()> onPressed,
                           QWidget *parent)
    : QWidget(parent), label_(label), kind_(kind), onPressed_(std::move(onPressed)), spin_(new QTimer(this)) {
  // Makes Qt send the HoverEnter and HoverLeave events that event() turns into hovered_.
  setAttribute(Qt::WA_Hover);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Integer division gives 33 ms, about 30 frames a second. The timer just asks for repaints; the
  // angle comes from MorvelSpinner::currentPhase() at paint time.
  spin_->setInterval(1000 / 30);
  connect(spin_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
  morvelFollowTheme(this);
  refreshInteraction();
}

void MorvelButton::setLabel(const QString &label) {
  label_ = label;
  updateGeometry();
  update();
}

void MorvelButton::setIcon(std::optional<MorvelGlyph> icon) {
  icon_ = icon;
  updateGeometry();
  update();
}

void MorvelButton::setKind(MorvelButtonKind kind) {
  kind_ = kind;
  update();
}

void MorvelButton::setOnPressed(std::function<void()> onPressed) {
  onPressed_ = std::move(onPressed);
  refreshInteraction();
}

void MorvelButton::setCompact(bool compact) {
  compact_ = compact;
  updateGeometry();
  update();
}

void MorvelButton::setBusy(bool busy) {
  // the owner tells on every change of its model: only a change of state moves or repaints anything
  if (busy == busy_)
    return;
  busy_ = busy;
  // Without animations the spinner is still painted when busy, but no timer drives it.
  if (busy_ && MorvelTiming::current().animations)
    spin_->start();
  else
    spin_->stop();
  refreshInteraction();
  updateGeometry();
}

void MorvelButton::refreshInteraction() {
  const bool active = isActive();
  // Takes part in keyboard traversal while enabled, but a click never moves focus to it.
  setFocusPolicy(active ? Qt::TabFocus : Qt::NoFocus);
  setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
  // A button that turns busy between press and release forgets the press, so the release does not
  // run the action even if the button is active again by then.
  if (!active)
    pressed_ = false;
  update();
}

QColor MorvelButton::backgroundColor() const {
  const MorvelPalette &pal = MorvelTheme::of(this);
  switch (kind_) {
  case MorvelButtonKind::primary:
    return pal.accent;
  case MorvelButtonKind::secondary:
  case MorvelButtonKind::destructive:
    return pal.control;
  case MorvelButtonKind::plain:
    return Qt::transparent;
  }
  return Qt::transparent;
}

QColor MorvelButton::highlightColor() const {
  if (!isActive() || !(hovered_ || pressed_))
    return Qt::transparent;
  const MorvelPalette &pal = MorvelTheme::of(this);
  // Black at alpha 51 of 255 darkens the accent by a fifth while pressed, at 26 by about a tenth
  // on hover.
  if (kind_ == MorvelButtonKind::primary)
    return QColor(0, 0, 0, pressed_ ? 51 : 26);
  return pressed_ ? pal.pressed : pal.hover;
}

QColor MorvelButton::foregroundColor() const {
  const MorvelPalette &pal = MorvelTheme::of(this);
  QColor fg;
  switch (kind_) {
  case MorvelButtonKind::primary:
    fg = pal.onAccent;
    break;
  case MorvelButtonKind::secondary:
    fg = pal.text;
    break;
  case MorvelButtonKind::destructive:
    fg = pal.danger;
    break;
  case MorvelButtonKind::plain:
    fg = pal.accent;
    break;
  }
  return isActive() ? fg : morvelWithAlpha(fg, 0.4);
}

QSize MorvelButton::sizeHint() const {
  const MorvelTextStyle s = MorvelText::body(this);
  const qreal padX = compact_ ? 8 : 12;
  const qreal padY = compact_ ? 3 : 5;
  qreal w = 0;
  qreal h = s.lineHeightPx();
  const bool hasLabel = !label_.isEmpty();
  // Busy wins over the icon, and its gap of 6 stays even without a label. An icon with a label 40
  // wide gives 14 + 5 + 40 = 59, plus 24 of padding: 83. The same button while busy needs 82.
  if (busy_) {
    w += kSpinnerRadius * 2 + 6;
    h = std::max(h, kSpinnerRadius * 2);
  } else if (icon_) {
    w += kIconSize + (hasLabel ? 5 : 0);
    h = std::max(h, kIconSize);
  }
  if (hasLabel)
    w += QFontMetricsF(s.font).horizontalAdvance(label_);
  return {int(std::ceil(w + 2 * padX)), int(std::ceil(h + 2 * padY))};
}

bool MorvelButton::event(QEvent *e) {
  switch (e->type()) {
  case QEvent::HoverEnter:
    hovered_ = true;
    update();
    break;
  case QEvent::HoverLeave:
    hovered_ = false;
    update();
    break;
  default:
    break;
  }
  return QWidget::event(e);
}

void MorvelButton::mousePressEvent(QMouseEvent *e) {
  if (e->button() != Qt::LeftButton || !isActive()) {
    // An ignored press goes on to the parent widget, which also happens for a left click on an
    // inactive button.
    e->ignore();
    return;
  }
  pressed_ = true;
  update();
}

void MorvelButton::mouseReleaseEvent(QMouseEvent *e) {
  if (e->button() != Qt::LeftButton) {
    e->ignore();
    return;
  }
  const bool wasPressed = pressed_;
  // Cleared before run(), because the action may delete the button and no member may be touched
  // after it.
  pressed_ = false;
  update();
  // Dragging off the button before letting go cancels the click.
  if (wasPressed && isActive() && rect().contains(e->position().toPoint()))
    run();
}

void MorvelButton::keyPressEvent(QKeyEvent *e) {
  const int key = e->key();
  const bool activation = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
  if (!activation) {
    QWidget::keyPressEvent(e);
    return;
  }
  // Activation keys are consumed even when nothing runs, so a held or inactive press does not
  // reach the parent. Auto-repeat is left out so that holding the key runs the action once.
  e->accept();
  if (isActive() && !e->isAutoRepeat())
    run();
}

void MorvelButton::press() {
  if (isActive())
    run();
}

void MorvelButton::run() {
  // A listener of activated() may delete this button or replace its callback. The guard then skips
  // the action if the button is gone, and the local copy keeps the function alive while it runs,
  // even if it replaces onPressed_ or deletes the button.
  QPointer<MorvelButton> self(this);
  std::function<void()> action = onPressed_;
  Q_EMIT activated();
  if (self && action)
    action();
}

bool MorvelButton::focusShown() const {
  return morvelShowsFocusRing(this);
}

void MorvelButton::paintEvent(QPaintEvent *) {
  const MorvelPalette &pal = MorvelTheme::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The box is the whole widget: its size is the padding around the content, border included.
  const QRectF box = QRectF(rect());
  p.setPen(Qt::NoPen);
  p.setBrush(backgroundColor());
  p.drawRoundedRect(box, 6, 6);
  const QColor hl = highlightColor();
  if (hl.alpha() > 0) {
    p.setBrush(hl);
    p.drawRoundedRect(box, 6, 6);
  }
  p.setBrush(Qt::NoBrush);
  // The focus ring takes the place of the edge, so the two are never drawn together.
  if (focusShown()) {
    paintMorvelFocusRing(p, box, 6, this,
                         kind_ == MorvelButtonKind::primary ? MorvelRingSurface::accent
                                                            : MorvelRingSurface::plain);
  } else if (kind_ == MorvelButtonKind::secondary || kind_ == MorvelButtonKind::destructive) {
    p.setPen(QPen(pal.controlEdge, 1));
    // A pen 1 wide is centred on its path; the half-point inset keeps the whole line inside the
    // widget.
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
  }

  const QColor fg = foregroundColor();
  const MorvelTextStyle s = MorvelText::body(this, fg);
  const QFontMetricsF fm(s.font);
  const bool hasLabel = !label_.isEmpty();
  qreal lead = 0;
  if (busy_)
    lead = kSpinnerRadius * 2 + 6;
  else if (icon_)
    lead = kIconSize + (hasLabel ? 5 : 0);
  const qreal contentW = lead + (hasLabel ? fm.horizontalAdvance(label_) : 0);
  // Centres icon or spinner and label as one block: 59 of content in a width of 83 starts at 12.
  // Each piece then passes its position and width through a morvelVisual helper before it is
  // drawn.
  qreal x = (width() - contentW) / 2;
  const qreal cy = height() / 2.0;
  if (busy_)
    MorvelSpinner::paint(p, QPointF(morvelVisualX(this, x, 2 * kSpinnerRadius) + kSpinnerRadius, cy),
                         kSpinnerRadius, fg, MorvelSpinner::currentPhase());
  else if (icon_)
    paintMorvelGlyph(p, morvelVisualRect(this, QRectF(x, cy - kIconSize / 2, kIconSize, kIconSize)), *icon_,
                     kIconSize, fg);
  x += lead;
  if (hasLabel) {
    p.setFont(s.font);
    p.setPen(fg);
    p.setLayoutDirection(morvelTextDirection(label_));
    p.drawText(
        QPointF(morvelVisualX(this, x, fm.horizontalAdvance(label_)), cy - fm.height() / 2 + fm.ascent()),
        label_);
  }
}

} // namespace norvale
