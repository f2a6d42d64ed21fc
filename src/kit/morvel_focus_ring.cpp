/*
 * Remembers whether the last input came from the keyboard or the pointer, and draws the focus ring
 * for widgets that ask. An event filter on the application keeps one shared flag, widgets read it
 * through morvelShowsFocusRing, and a change of flag or focus schedules repaints of the focused
 * widget and its marked ancestors.
 */
#include "kit/morvel_focus_ring.h"

#include "kit/morvel_theme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>

namespace norvale {

namespace {

const char *const kPaintsRingProperty = "morvelPaintsFocusRing";

bool isTraversalReason(Qt::FocusReason reason) {
  return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
         reason == Qt::ShortcutFocusReason;
}

} // namespace

MorvelFocusRing &MorvelFocusRing::instance() {
  static MorvelFocusRing *ring = new MorvelFocusRing();
  return *ring;
}

// Runs once, on the first call of instance(), which must come after the application object exists:
// otherwise neither the filter nor the focus signal is ever connected.
MorvelFocusRing::MorvelFocusRing() {
  if (!qApp)
    return;
  setParent(qApp);
  qApp->installEventFilter(this);
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
    repaintAround(old);
    repaintAround(now);
  });
}

void MorvelFocusRing::setKeyboardMode(bool keyboard) {
  if (keyboard == keyboard_)
    return;
  keyboard_ = keyboard;
  repaintAround(QApplication::focusWidget());
}

void MorvelFocusRing::repaintAround(QWidget *widget) {
  if (!widget)
    return;
  widget->update();
  for (QWidget *w = widget->parentWidget(); w; w = w->parentWidget()) {
    if (w->property(kPaintsRingProperty).toBool())
      w->update();
    // Tested after the update, so a marked window is still repainted, but nothing beyond it.
    if (w->isWindow())
      break;
  }
}

bool MorvelFocusRing::eventFilter(QObject *watched, QEvent *event) {
  // Every event passes through here: only look at the few kinds that change the mode.
  switch (event->type()) {
  case QEvent::KeyPress:
    if (watched->isWidgetType())
      setKeyboardMode(true);
    break;
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonDblClick:
    if (watched->isWidgetType())
      setKeyboardMode(false);
    break;
  // Other reasons, such as a window being activated again, leave the mode alone, so the ring comes
  // back as it was.
  case QEvent::FocusIn:
    if (watched->isWidgetType() && isTraversalReason(static_cast<QFocusEvent *>(event)->reason()))
      setKeyboardMode(true);
    else if (watched->isWidgetType() && static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason)
      setKeyboardMode(false);
    break;
  default:
    break;
  }
  return false;
}

bool morvelHasFocusWithin(const QWidget *widget) {
  const QWidget *focus = QApplication::focusWidget();
  return widget && focus && (focus == widget || widget->isAncestorOf(focus));
}

bool morvelShowsFocusRing(const QWidget *widget, bool within) {
  if (!widget || !MorvelFocusRing::instance().keyboardMode())
    return false;
  return within ? morvelHasFocusWithin(widget) : widget->hasFocus();
}

void morvelPaintsFocusRingOf(QWidget *widget) {
  MorvelFocusRing::instance();
  widget->setProperty(kPaintsRingProperty, true);
}

void paintMorvelFocusRing(QPainter &painter, const QRectF &box, qreal radius, const QWidget *context,
                          MorvelRingSurface surface) {
  const MorvelPalette &palette = MorvelTheme::of(context);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  if (surface == MorvelRingSurface::accent) {
    // A little further in, so that a rim of the fill frames it.
    painter.setPen(QPen(palette.onAccent, 2));
    // A 2-wide pen is centred on its path: inset by 2 it covers 1 to 3 inside the box and leaves a
    // rim of 1, whereas the inset of 1 below covers 0 to 2 and touches the edge.
    painter.drawRoundedRect(box.adjusted(2, 2, -2, -2), radius - 1, radius - 1);
  } else {
    painter.setPen(QPen(palette.accent, 2));
    painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius, radius);
  }
  painter.restore();
}

} // namespace norvale
