#pragma once

#include <QColor>
#include <QPalette>

namespace norvale {

enum class MorvelBrightness { light, dark };

// The fixed colours of one appearance. There are exactly two: light() and dark().
struct MorvelPalette {
  MorvelBrightness brightness;
  QColor window;
  QColor sidebar;
  QColor content;
  QColor surface;
  QColor control;
  QColor separator;
  QColor text;
  QColor textSecondary;
  QColor textTertiary;
  QColor accent;
  QColor onAccent;
  QColor hover;
  QColor selection;
  QColor pressed;
  QColor danger;
  QColor success;
  QColor warning;
  // The edge of a control that takes input (a field, a select, a secondary button): unlike the
  // separator, it stands out from every page at 3:1, so the control can be found.
  QColor controlEdge;

  static const MorvelPalette &light();
  static const MorvelPalette &dark();
  static const MorvelPalette &forBrightness(MorvelBrightness b) {
    return b == MorvelBrightness::dark ? dark() : light();
  }
  bool isDark() const { return brightness == MorvelBrightness::dark; }
};

// Meaning-based colouring for badges, banners and screens; the order is fixed.
enum class MorvelTone { neutral, accent, success, warning, danger };

QColor morvelToneColor(const MorvelPalette &palette, MorvelTone tone);

// The colour's red, green and blue with its alpha replaced by `alpha` (0 transparent, 1 opaque).
QColor morvelWithAlpha(const QColor &color, qreal alpha);

// Source-over blend of `over` on top of `base`.
QColor morvelBlend(const QColor &base, const QColor &over);

// The palette's colours in Qt's roles, for Qt's own widgets (menus, tool tips, dialogs).
QPalette morvelQtPalette(const MorvelPalette &palette);

} // namespace norvale
