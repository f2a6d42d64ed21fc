/*
 * Supplies the colours, font and label setup that the update widgets share. A widget picks its
 * palette with forWidget(), then passes single colours and fonts to styleUpdateLabel(), which can
 * be called again when the look changes.
 */
#include "update/ui/update_palette.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace norvale {

UpdatePalette UpdatePalette::light() {
  // The values follow the order of the struct's fields, so reordering the fields would silently
  // swap colours.
  return {QColor(0xFF, 0xFF, 0xFF), QColor(0xF5, 0xF5, 0xF7), QColor(0x1C, 0x1C, 0x1E),
          QColor(0x6C, 0x6C, 0x70), QColor(0xD1, 0xD1, 0xD6), QColor(0x00, 0x64, 0xD2),
          QColor(0xD7, 0x00, 0x15), QColor(0x8A, 0x8A, 0x8E)};
}

UpdatePalette UpdatePalette::dark() {
  return {QColor(0x2B, 0x2B, 0x2E), QColor(0x1E, 0x1E, 0x20), QColor(0xF2, 0xF2, 0xF7),
          QColor(0xAE, 0xAE, 0xB2), QColor(0x48, 0x48, 0x4A), QColor(0x00, 0x71, 0xE3),
          QColor(0xFF, 0x69, 0x61), QColor(0x8E, 0x8E, 0x93)};
}

UpdatePalette UpdatePalette::forWidget(const QWidget *widget) {
  // Qt 6.4 has no colour-scheme hint; a dark window colour is what a dark platform look gives.
  const QColor window = widget->palette().color(QPalette::Window);
  // Lightness runs from 0 to 255: a window colour of 0x2B2B2E gives 44 and picks dark, 0xF5F5F7
  // gives 246 and picks light.
  return window.lightness() < 128 ? dark() : light();
}

QFont updateFont(qreal points, QFont::Weight weight) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPointSizeF(points);
  font.setWeight(weight);
  return font;
}

void styleUpdateLabel(QLabel *label, const QColor &color, const QFont &font) {
  // Markup in the text appears as typed characters instead of being rendered.
  label->setTextFormat(Qt::PlainText);
  // Without wrapping, a label has no height for a given width, which the notes view relies on.
  label->setWordWrap(true);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  palette.setColor(QPalette::Text, color);
  label->setPalette(palette);
}

QLabel *makeUpdateLabel(QWidget *parent, const char *key) {
  auto *label = new QLabel(parent);
  if (key) {
    label->setObjectName(QLatin1String(key));
  }
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

} // namespace norvale
