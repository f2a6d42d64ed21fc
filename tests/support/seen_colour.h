#pragma once

// Colours as a person sees them, for checks of tints and dimmed text: what a translucent colour
// looks like on what lies beneath it, how far apart two colours look, and how well text reads on a
// background. A check built on these says what the user gets (a tint that shows, text that stays
// readable) instead of restating the alpha the code happens to use.

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QPoint>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace norvale::test {

// A colour difference (CIE76 ΔE*ab) from which two areas side by side look different at a glance;
// about 2.3 is the smallest difference an attentive eye notices.
inline constexpr double kVisibleDifference = 3.0;
// The smallest difference that close observation still notices: enough for a faint stripe.
inline constexpr double kFaintestDifference = 1.0;
// The least contrast of bold or large text, and of the parts of a control, with what lies beneath
// them (WCAG 2, level AA); text below it reads as dimmed.
inline constexpr double kLegibleContrast = 3.0;

// The opaque colour seen where `over` is painted on the opaque `under` (source-over blending).
inline QColor seenOver(const QColor &over, const QColor &under) {
  const double a = over.alphaF();
  const auto mix = [a](double top, double bottom) { return top * a + bottom * (1 - a); };
  return QColor::fromRgbF(static_cast<float>(mix(over.redF(), under.redF())),
                          static_cast<float>(mix(over.greenF(), under.greenF())),
                          static_cast<float>(mix(over.blueF(), under.blueF())));
}

namespace detail {

inline double linear(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

struct Lab {
  double l, a, b;
};

inline Lab labOf(const QColor &colour) {
  const double r = linear(colour.redF());
  const double g = linear(colour.greenF());
  const double b = linear(colour.blueF());
  // sRGB to XYZ (D65), relative to the white point.
  const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
  const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
  const auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

inline double luminance(const QColor &colour) {
  return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

} // namespace detail

// How different two opaque colours look: CIE76 ΔE*ab (0 the same; 100 black against white).
inline double colourDifference(const QColor &first, const QColor &second) {
  const detail::Lab p = detail::labOf(first);
  const detail::Lab q = detail::labOf(second);
  return std::hypot(p.l - q.l, p.a - q.a, p.b - q.b);
}

// WCAG 2 contrast ratio of two opaque colours: 1 (the same) to 21 (black on white).
inline double contrastRatio(const QColor &first, const QColor &second) {
  const double p = detail::luminance(first);
  const double q = detail::luminance(second);
  return (std::max(p, q) + 0.05) / (std::min(p, q) + 0.05);
}

// The pixel of `area` that stands out most from `ground`: where a text or a line is painted at
// full strength (the middle of a stroke, not its smoothed rim).
inline QColor inkIn(const QImage &image, const QRect &area, const QColor &ground) {
  QColor best = ground;
  double most = 1;
  const QRect inside = area & image.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x) {
      const QColor seen = image.pixelColor(x, y);
      const double ratio = contrastRatio(seen, ground);
      if (ratio > most) {
        most = ratio;
        best = seen;
      }
    }
  return best;
}

// A plain page of one colour to put widgets on, so that what lies beneath them is known.
class ColourPage : public QWidget {
public:
  explicit ColourPage(const QColor &colour) {
    QPalette fill = palette();
    fill.setColor(QPalette::Window, colour);
    setPalette(fill);
    setAutoFillBackground(true);
  }
};

// The colour the widget shows at `point` (in its own coordinates) when it is painted, with its
// parents' painting beneath it, as the screen would show it.
inline QColor renderedAt(QWidget *widget, QPoint point) {
  QWidget *top = widget->window();
  const QImage image = top->grab().toImage();
  const QPoint at = widget->mapTo(top, point) * image.devicePixelRatio();
  return image.pixelColor(at);
}

} // namespace norvale::test
