#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace norvale {

// The update screens' own colours: they do not depend on the app's theme, so they look the same
// over every screen, the sign-in screen included. Chosen from the platform's light or dark look.
// Every text reads at 4.5:1 or more on the surface and the background, and a button's edge and
// focus ring at 3:1 or more.
struct UpdatePalette {
  QColor surface;
  QColor background;
  QColor text;
  QColor secondaryText;
  // The card's outline: it frames, it is no control.
  QColor border;
  // What a person acts on: the filled button (white words on it) and the focus ring.
  QColor accent;
  QColor danger;
  // An outlined button's edge, which tells it is a button.
  QColor edge;

  static UpdatePalette light();
  static UpdatePalette dark();
  // The look of the platform for `widget` now.
  static UpdatePalette forWidget(const QWidget *widget);
};

// The update screens' text style: the system interface font at `points` (13 unless given).
QFont updateFont(qreal points = 13, QFont::Weight weight = QFont::Normal);

// Makes a label that shows outside text as plain text, wrapped, in one colour.
void styleUpdateLabel(QLabel *label, const QColor &color, const QFont &font);

// A label of the update screens whose text can be selected and copied; key names it for tests
// and tools (none: no name).
QLabel *makeUpdateLabel(QWidget *parent, const char *key = nullptr);

} // namespace norvale
