#include "kit/morvel_theme.h"

#include "kit/morvel_accessible.h"
#include "kit/morvel_app.h"
#include "kit/morvel_focus_ring.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QStyleHints>
#include <QWidget>

namespace norvale {

MorvelTheme &MorvelTheme::instance() {
  static MorvelTheme *theme = new MorvelTheme();
  return *theme;
}

MorvelTheme::MorvelTheme() {
  brightness_ = systemBrightness();
  if (qApp)
    qApp->installEventFilter(this);
  // Every kit widget asks for the theme when it is made: the keyboard-focus tracker starts here,
  // before the first focus change it has to see.
  MorvelFocusRing::instance();
  morvelInstallAccessibility();
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
  connect(QGuiApplication::styleHints(), &QStyleHints::colorSchemeChanged, this, [this] { recompute(); });
#endif
}

MorvelThemeData MorvelTheme::dataOf(const QWidget *widget) {
  for (const QWidget *w = widget; w; w = w->parentWidget()) {
    if (auto *app = qobject_cast<const MorvelApp *>(w))
      return app->theme();
  }
  return MorvelThemeData{};
}

const MorvelPalette &MorvelTheme::of(const QWidget *widget) {
  (void)dataOf(widget);
  return MorvelPalette::forBrightness(instance().brightness());
}

MorvelBrightness MorvelTheme::systemBrightness() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
  switch (QGuiApplication::styleHints()->colorScheme()) {
  case Qt::ColorScheme::Dark:
    return MorvelBrightness::dark;
  case Qt::ColorScheme::Light:
    return MorvelBrightness::light;
  default:
    break;
  }
#endif
  // Qt 6.4 has no colour-scheme hint: the platform theme's palette is the only sign of the
  // appearance. The kit never sets the application palette, so this reads the system's choice.
  if (!qGuiApp)
    return MorvelBrightness::light;
  return QGuiApplication::palette().color(QPalette::Window).lightness() < 128 ? MorvelBrightness::dark
                                                                              : MorvelBrightness::light;
}

void MorvelTheme::setBrightnessOverride(std::optional<MorvelBrightness> brightness) {
  override_ = brightness;
  recompute();
}

void MorvelTheme::recompute() {
  const MorvelBrightness next = override_ ? *override_ : systemBrightness();
  if (next == brightness_)
    return;
  brightness_ = next;
  Q_EMIT changed();
}

bool MorvelTheme::eventFilter(QObject *watched, QEvent *event) {
  if (watched == qApp &&
      (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::ThemeChange))
    recompute();
  return false;
}

void morvelFollowTheme(QWidget *widget, std::function<void()> apply) {
  QObject::connect(&MorvelTheme::instance(), &MorvelTheme::changed, widget, [widget, apply] {
    if (apply)
      apply();
    widget->update();
  });
}

} // namespace norvale
