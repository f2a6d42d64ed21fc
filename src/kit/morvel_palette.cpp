/*
 * Holds the two fixed palettes, derives single colours from them and translates a palette into
 * Qt's roles. Both palettes are built on first use and shared by reference from then on. Several
 * of their colours are translucent, so what they look like depends on the page beneath;
 * morvelBlend works out that result where one solid colour is needed, as for the lines in
 * morvelQtPalette.
 */
#include "kit/morvel_palette.h"

#include <cmath>

namespace norvale {

namespace {

// Goes through fromRgba because QColor's constructor from a QRgb ignores the alpha: 0x1F000000
// must stay black at 31 of 255, not turn solid.
QColor argb(quint32 v) {
  return QColor::fromRgba(v);
}

} // namespace

// Every text reaches 4.5:1 against what lies behind it (WCAG 2.2 AA), on every page: the tones
// as text on their own tints (banners 12 %, badges 15 %), secondary and tertiary text (placeholders
// included) on the pages and on the neutral tint; the text on a filled control (onAccent) on
// every tone's fill; control edges and the focus ring reach 3:1. The contrast test measures each
// pair as painted.
const MorvelPalette &MorvelPalette::light() {
  // The values are matched to the struct's fields by position alone, so a field added or moved in
  // MorvelPalette has to be added or moved here and in dark() as well.
  static const MorvelPalette p{MorvelBrightness::light, argb(0xFFECECEC), argb(0xFFE3E3E5), argb(0xFFFFFFFF),
                               argb(0xFFF6F6F7),        argb(0xFFFFFFFF), argb(0x1F000000), argb(0xFF1D1D1F),
                               argb(0x9E000000),        argb(0x8F000000), argb(0xFF084AC4), argb(0xFFFFFFFF),
                               argb(0x0F000000),        argb(0x290A60FF), argb(0x1F000000), argb(0xFFA80010),
                               argb(0xFF1A632C),        argb(0xFF8D3F00), argb(0x8A000000)};
  return p;
}

const MorvelPalette &MorvelPalette::dark() {
  static const MorvelPalette p{MorvelBrightness::dark, argb(0xFF2A2A2C), argb(0xFF323235), argb(0xFF1E1E1E),
                               argb(0xFF2C2C2E),       argb(0xFF3A3A3C), argb(0x26FFFFFF), argb(0xFFF5F5F7),
                               argb(0xADFFFFFF),       argb(0x8AFFFFFF), argb(0xFF8EC6FF), argb(0xFF1E1E1E),
                               argb(0x14FFFFFF),       argb(0x4D0A84FF), argb(0x26FFFFFF), argb(0xFFFFABA6),
                               argb(0xFF40DA58),       argb(0xFFFFB139), argb(0x61FFFFFF)};
  return p;
}

QColor morvelToneColor(const MorvelPalette &palette, MorvelTone tone) {
  switch (tone) {
  case MorvelTone::neutral:
    return palette.textSecondary;
  case MorvelTone::accent:
    return palette.accent;
  case MorvelTone::success:
    return palette.success;
  case MorvelTone::warning:
    return palette.warning;
  case MorvelTone::danger:
    return palette.danger;
  }
  // Reached only by a value outside the named tones, which is coloured as neutral.
  return palette.textSecondary;
}

QColor morvelWithAlpha(const QColor &color, qreal alpha) {
  QColor c = color;
  // Alpha is limited to 0 to 1 before scaling, so 0.12 becomes 31 and 1.5 becomes 255.
  c.setAlpha(static_cast<int>(std::lround(std::clamp(alpha, 0.0, 1.0) * 255.0)));
  return c;
}

QColor morvelBlend(const QColor &base, const QColor &over) {
  const qreal ao = over.alphaF();
  const qreal ab = base.alphaF();
  const qreal a = ao + ab * (1.0 - ao);
  // With both colours fully transparent there is nothing to mix, and the division by a below would
  // be by zero.
  if (a <= 0.0)
    return QColor(0, 0, 0, 0);
  // Each channel is weighted by the alpha it contributes, then divided by the total so that the
  // result is not premultiplied. White at 0.5 over black at 0.5 gives alpha 0.75 and channels of
  // about 0.67.
  auto mix = [&](qreal o, qreal b) { return (o * ao + b * ab * (1.0 - ao)) / a; };
  QColor out;
  out.setRgbF(mix(over.redF(), base.redF()), mix(over.greenF(), base.greenF()),
              mix(over.blueF(), base.blueF()), a);
  return out;
}

QPalette morvelQtPalette(const MorvelPalette &p) {
  QPalette out;
  // The separator is translucent and the window opaque, so this is a solid line colour: in the
  // light palette 236 under black at 31 of 255 becomes about 207.
  const QColor line = morvelBlend(p.window, p.separator);
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    const bool disabled = group == QPalette::Disabled;
    // Disabled widgets differ only in their text roles; fills, highlight and lines are the same in
    // the three groups.
    const QColor text = disabled ? p.textTertiary : p.text;
    out.setColor(group, QPalette::Window, p.window);
    out.setColor(group, QPalette::WindowText, text);
    out.setColor(group, QPalette::Base, p.control);
    out.setColor(group, QPalette::AlternateBase, p.surface);
    out.setColor(group, QPalette::Text, text);
    out.setColor(group, QPalette::PlaceholderText, p.textTertiary);
    out.setColor(group, QPalette::Button, p.control);
    out.setColor(group, QPalette::ButtonText, text);
    out.setColor(group, QPalette::BrightText, p.onAccent);
    out.setColor(group, QPalette::Highlight, p.accent);
    out.setColor(group, QPalette::HighlightedText, p.onAccent);
    out.setColor(group, QPalette::Link, p.accent);
    out.setColor(group, QPalette::LinkVisited, p.accent);
    out.setColor(group, QPalette::ToolTipBase, p.window);
    out.setColor(group, QPalette::ToolTipText, p.text);
    out.setColor(group, QPalette::Light, p.control);
    out.setColor(group, QPalette::Midlight, p.control);
    out.setColor(group, QPalette::Mid, line);
    out.setColor(group, QPalette::Dark, line);
    out.setColor(group, QPalette::Shadow, line);
  }
  return out;
}

} // namespace norvale
