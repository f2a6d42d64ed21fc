#pragma once

#include <QObject>

class QPainter;
class QRectF;
class QWidget;

namespace norvale {

// The accent ring that marks the control with keyboard focus. Like the system's focus
// highlighting it follows the last kind of input, not the single focus change: a key press turns
// it on, a pointer press turns it off, and a window that loses and regains activation shows it
// again on the same control. A widget paints the ring while morvelShowsFocusRing() says so; the
// tracker repaints it (and every ancestor marked with morvelPaintsFocusRingOf) when focus or the
// input mode changes.
class MorvelFocusRing : public QObject {
  Q_OBJECT

public:
  static MorvelFocusRing &instance();

  bool keyboardMode() const { return keyboard_; }
  // Tests and the gallery put the tracker into a mode without sending input.
  void setKeyboardMode(bool keyboard);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  MorvelFocusRing();
  void repaintAround(QWidget *widget);

  bool keyboard_ = false;
};

// True while `widget`, or a widget inside it when `within` is on (a field's editor), has the
// focus of the active window and the keyboard is in use.
bool morvelShowsFocusRing(const QWidget *widget, bool within = false);

// True while `widget` or a widget inside it has the focus of the active window, whatever the input.
bool morvelHasFocusWithin(const QWidget *widget);

// Marks `widget` as painting the ring of a focused widget inside it, so it is repainted when that
// focus comes and goes.
void morvelPaintsFocusRingOf(QWidget *widget);

// What the ring is drawn on. An accent ring would vanish on a surface filled with the accent (a
// primary button, the selected sidebar row), so there it takes the colour drawn on the accent.
enum class MorvelRingSurface { plain, accent };

// Strokes the 2-point focus ring just inside `box` with corners of `radius`: in the accent colour, or
// on an accent fill in the colour drawn on it.
void paintMorvelFocusRing(QPainter &painter, const QRectF &box, qreal radius, const QWidget *context,
                          MorvelRingSurface surface = MorvelRingSurface::plain);

} // namespace norvale
