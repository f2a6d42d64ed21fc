/*
 * Builds the kit's text styles from the platform's general font and the colours of the current
 * palette. Each style goes through make(), which turns a standard size into pixels with
 * MorvelText::scaled(), and that in turn rests on scale(). Font and scale are both kept in
 * function statics, so their first use fixes them for the whole run, while colours are looked up
 * on each call.
 */
#include "kit/morvel_text.h"

#include "kit/morvel_theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace norvale {

namespace {

// Every label asks for its style on each paint, so the platform's font is looked up once.
QFont systemFont() {
  static const QFont font = [] {
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    f.setUnderline(false);
    f.setStrikeOut(false);
    f.setOverline(false);
    return f;
  }();
  return font;
}

// Without a weight the platform font's own weight stays. Only the size grows with the text scale;
// the letter spacing is in absolute pixels and stays as given.
MorvelTextStyle make(int size, qreal spacing, QColor color, std::optional<int> weight) {
  MorvelTextStyle s;
  s.font = systemFont();
  s.font.setPixelSize(MorvelText::scaled(size));
  s.font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
  if (weight)
    s.font.setWeight(static_cast<QFont::Weight>(*weight));
  s.color = color;
  return s;
}

} // namespace

namespace MorvelText {

qreal scale() {
  // Read once: the settings are the session's, made before the app starts.
  static const qreal factor = [] {
#if defined(Q_OS_MACOS)
    constexpr qreal kStandardDpi = 72;
#else
    constexpr qreal kStandardDpi = 96;
#endif
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen at the first call the resolution counts as 1.0, and the static keeps that.
    const qreal dpi = screen ? screen->logicalDotsPerInchY() / kStandardDpi : 1.0;
    // The application's font set larger than the system's (a platform theme's text size, or the
    // app told so) counts as much.
    const qreal system = QFontDatabase::systemFont(QFontDatabase::GeneralFont).pointSizeF();
    const qreal application = QGuiApplication::font().pointSizeF();
    const qreal font = system > 0 && application > 0 ? application / system : 1.0;
    // The two factors multiply: 144 dpi against 96 gives 1.5, a 12 pt application font against a
    // 10 pt system one gives 1.2, together 1.8.
    return std::clamp(dpi * font, 1.0, 3.0);
  }();
  return factor;
}

int scaled(int pixelSize) {
  return int(std::lround(pixelSize * scale()));
}

MorvelTextStyle body(const QWidget *context, std::optional<QColor> color, std::optional<int> weight) {
  const MorvelPalette &p = MorvelTheme::of(context);
  return make(13, -0.1, color.value_or(p.text), weight);
}

MorvelTextStyle caption(const QWidget *context, std::optional<QColor> color) {
  const MorvelPalette &p = MorvelTheme::of(context);
  return make(11, -0.1, color.value_or(p.textSecondary), std::nullopt);
}

MorvelTextStyle secondary(const QWidget *context) {
  return body(context, MorvelTheme::of(context).textSecondary);
}

MorvelTextStyle headline(const QWidget *context) {
  return make(15, -0.1, MorvelTheme::of(context).text, 600);
}

MorvelTextStyle title(const QWidget *context) {
  return make(22, 0.2, MorvelTheme::of(context).text, 700);
}

} // namespace MorvelText

MorvelTextStyle morvelResized(MorvelTextStyle style, int pixelSize, std::optional<int> weight) {
  // `pixelSize` is a standard size, not one read back from a style, which would be scaled twice:
  // at scale 1.5, 11 becomes 17 (16.5 rounded up).
  style.font.setPixelSize(MorvelText::scaled(pixelSize));
  if (weight)
    style.font.setWeight(static_cast<QFont::Weight>(*weight));
  return style;
}

namespace {

void applyBodyText(QWidget *widget) {
  const MorvelTextStyle body = MorvelText::body(widget);
  widget->setFont(body.font);
  QPalette p = widget->palette();
  p.setColor(QPalette::WindowText, body.color);
  p.setColor(QPalette::Text, body.color);
  widget->setPalette(p);
}

} // namespace

void morvelUseBodyText(QWidget *widget) {
  applyBodyText(widget);
  // With `widget` as context the connection ends when the widget is destroyed, so the lambda never
  // meets a dead pointer.
  QObject::connect(&MorvelTheme::instance(), &MorvelTheme::changed, widget,
                   [widget] { applyBodyText(widget); });
}

} // namespace norvale
