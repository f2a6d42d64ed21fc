#pragma once

#include "kit/morvel_palette.h"

#include <QObject>
#include <functional>
#include <optional>

class QWidget;

namespace norvale {

enum class MorvelLook { native };

struct MorvelThemeData {
  MorvelLook look = MorvelLook::native;
};

// The appearance that every kit widget paints in. It follows the system's light or dark mode and
// tells the kit widgets to repaint when that changes. The theme data lives on the MorvelApp above a
// widget; the palette is a function of the appearance only.
class MorvelTheme : public QObject {
  Q_OBJECT

public:
  static MorvelTheme &instance();

  // The theme data of the nearest MorvelApp above `widget`, or the default (look native).
  static MorvelThemeData dataOf(const QWidget *widget);
  // The palette of the current appearance.
  static const MorvelPalette &of(const QWidget *widget);

  MorvelBrightness brightness() const { return brightness_; }
  // Forces one appearance (the gallery's switch, tests); nullopt follows the system again.
  void setBrightnessOverride(std::optional<MorvelBrightness> brightness);
  std::optional<MorvelBrightness> brightnessOverride() const { return override_; }

  // What the system asks for right now.
  static MorvelBrightness systemBrightness();

Q_SIGNALS:
  void changed();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  MorvelTheme();
  void recompute();

  MorvelBrightness brightness_ = MorvelBrightness::light;
  std::optional<MorvelBrightness> override_;
};

// Repaints `widget` (after running `apply`, which restyles child editors) whenever the appearance
// changes, for as long as the widget lives.
void morvelFollowTheme(QWidget *widget, std::function<void()> apply = {});

} // namespace norvale
