#pragma once

#include <QColor>
#include <QFont>
#include <optional>

class QWidget;

namespace norvale {

// One text style: the font (size in logical points, letter spacing), its colour and line height.
struct MorvelTextStyle {
  QFont font;
  QColor color;
  qreal lineHeight = 1.25; // times the font size

  qreal size() const { return font.pixelSize(); }
  qreal lineHeightPx() const { return font.pixelSize() * lineHeight; }
};

// The kit's text styles, resolved against the palette of the widget's appearance.
namespace MorvelText {
MorvelTextStyle body(const QWidget *context, std::optional<QColor> color = std::nullopt,
                     std::optional<int> weight = std::nullopt);
MorvelTextStyle caption(const QWidget *context, std::optional<QColor> color = std::nullopt);
MorvelTextStyle secondary(const QWidget *context);
MorvelTextStyle headline(const QWidget *context);
MorvelTextStyle title(const QWidget *context);

// The styles' sizes are those of the standard text size; a person who reads with larger text sets
// the system's font resolution (Xft.dpi, QT_FONT_DPI; 144 for 150 %) or a larger application font
// than the system's, and every style grows by as much, never shrinks. Layouts follow, as they
// measure text with these styles.
qreal scale();
// A size of the standard text size at the person's text size.
int scaled(int pixelSize);
} // namespace MorvelText

// Makes body text the default of everything below `widget` that does not style itself: the body
// font and the palette's text colour, again whenever the appearance changes.
void morvelUseBodyText(QWidget *widget);

// A copy of `style` at another size or weight (the table header uses body at 11, weight 600).
MorvelTextStyle morvelResized(MorvelTextStyle style, int pixelSize, std::optional<int> weight = std::nullopt);

} // namespace norvale
