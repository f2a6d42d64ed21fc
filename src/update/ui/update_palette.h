#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace norvale {

// The update screens' own colours: they do not depend on the app's theme, so they look the same
// over every screen, the sign-in screen included. Chosen from the platform's light or dark look.
struct UpdatePalette {
  QColor surface;
  QColor background;
  QColor text;
  QColor secondaryText;
  QColor border;
  QColor accent;
  QColor danger;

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
