/*
 * Draws icons as characters of a bundled font. morvelIconFamily registers the font, morvelIconFont
 * builds a sized QFont from it, and paintMorvelGlyph draws one centred character with that.
 * MorvelIcon is a widget around that painter function, holding the glyph, size and colour it
 * passes on at each paint. morvelGlyphName stands apart from painting and gives the translated
 * word for a glyph.
 */
#include "kit/morvel_icon.h"

#include "kit/morvel_theme.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QHash>
#include <QPainter>

namespace norvale {

QString morvelIconFamily() {
  // The static runs its initialiser once, so the font is registered a single time and a failed
  // load stays an empty family until the program ends. QFontDatabase needs the application object
  // to exist before the first call.
  static const QString family = [] {
    const int id =
        QFontDatabase::addApplicationFont(QStringLiteral(":/norvale/kit/MaterialIcons-Regular.ttf"));
    // addApplicationFont returns -1 when it cannot load the font.
    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    return families.isEmpty() ? QString() : families.first();
  }();
  return family;
}

QString morvelGlyphName(MorvelGlyph glyph) {
  // Marked for translation here, translated when asked, so a name follows the language in use.
  static const QHash<char16_t, const char *> names{
      {MorvelIcons::check.code, QT_TRANSLATE_NOOP("morvel_texts", "Chosen")},
      {MorvelIcons::chevronUp.code, QT_TRANSLATE_NOOP("morvel_texts", "Ascending")},
      {MorvelIcons::chevronDown.code, QT_TRANSLATE_NOOP("morvel_texts", "Descending")},
      {MorvelIcons::search.code, QT_TRANSLATE_NOOP("morvel_texts", "Search")},
      {MorvelIcons::clearCircle.code, QT_TRANSLATE_NOOP("morvel_texts", "Clear")},
      {MorvelIcons::close.code, QT_TRANSLATE_NOOP("morvel_texts", "Close")},
      {MorvelIcons::inbox.code, QT_TRANSLATE_NOOP("morvel_texts", "Inbox")},
      {MorvelIcons::groups.code, QT_TRANSLATE_NOOP("morvel_texts", "Groups")},
      {MorvelIcons::person.code, QT_TRANSLATE_NOOP("morvel_texts", "Person")},
      {MorvelIcons::settings.code, QT_TRANSLATE_NOOP("morvel_texts", "Settings")},
      {MorvelIcons::refresh.code, QT_TRANSLATE_NOOP("morvel_texts", "Refresh")},
      {MorvelIcons::add.code, QT_TRANSLATE_NOOP("morvel_texts", "Add")},
      {MorvelIcons::edit.code, QT_TRANSLATE_NOOP("morvel_texts", "Edit")},
      {MorvelIcons::remove.code, QT_TRANSLATE_NOOP("morvel_texts", "Delete")},
      {MorvelIcons::info.code, QT_TRANSLATE_NOOP("morvel_texts", "Information")},
      {MorvelIcons::warning.code, QT_TRANSLATE_NOOP("morvel_texts", "Warning")},
      {MorvelIcons::error.code, QT_TRANSLATE_NOOP("morvel_texts", "Error")},
      {MorvelIcons::checkCircle.code, QT_TRANSLATE_NOOP("morvel_texts", "Done")},
      {MorvelIcons::mail.code, QT_TRANSLATE_NOOP("morvel_texts", "Mail")},
      {MorvelIcons::chat.code, QT_TRANSLATE_NOOP("morvel_texts", "Chat")},
      {MorvelIcons::phone.code, QT_TRANSLATE_NOOP("morvel_texts", "Phone")},
      {MorvelIcons::label.code, QT_TRANSLATE_NOOP("morvel_texts", "Label")},
      {MorvelIcons::filter.code, QT_TRANSLATE_NOOP("morvel_texts", "Filter")},
      {MorvelIcons::logout.code, QT_TRANSLATE_NOOP("morvel_texts", "Sign out")},
      {MorvelIcons::route.code, QT_TRANSLATE_NOOP("morvel_texts", "Route")},
      {MorvelIcons::note.code, QT_TRANSLATE_NOOP("morvel_texts", "Note")},
      {MorvelIcons::update.code, QT_TRANSLATE_NOOP("morvel_texts", "Update")},
  };
  // The table holds the source words; a code missing from it gives nullptr and so an empty name.
  const char *name = names.value(glyph.code, nullptr);
  return name ? QCoreApplication::translate("morvel_texts", name) : QString();
}

QFont morvelIconFont(qreal size) {
  QFont f(morvelIconFamily());
  // Qt takes only whole pixel sizes above zero: 15.6 becomes 16, and 0.3 rounds to 0 and is raised
  // to 1.
  f.setPixelSize(qMax(1, qRound(size)));
  // Without merging, Qt does not fetch a character this font lacks from another font.
  f.setStyleStrategy(QFont::NoFontMerging);
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

void paintMorvelGlyph(QPainter &painter, const QRectF &rect, MorvelGlyph glyph, qreal size,
                      const QColor &color) {
  // Code 0 is the default MorvelGlyph, meaning no icon, so nothing is drawn.
  if (glyph.code == 0)
    return;
  // The caller's font and pen are put back by restore.
  painter.save();
  painter.setFont(morvelIconFont(size));
  painter.setPen(color);
  // One char16_t is a whole character here, so glyph codes must lie below 0x10000.
  painter.drawText(rect, Qt::AlignCenter, QString(QChar(glyph.code)));
  painter.restore();
}

MorvelIcon::MorvelIcon(MorvelGlyph icon, qreal size, QColor color, QWidget *parent)
    : QWidget(parent), icon_(icon), size_(size), color_(color) {
  // Fixed both ways, so a layout keeps the icon at its sizeHint.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  morvelFollowTheme(this);
}

void MorvelIcon::setIcon(MorvelGlyph icon) {
  icon_ = icon;
  update();
}

void MorvelIcon::setIconSize(qreal size) {
  size_ = size;
  // sizeHint depends on size_, so the layout has to ask again; a new glyph or colour needs only a
  // repaint.
  updateGeometry();
  update();
}

void MorvelIcon::setColor(const QColor &color) {
  color_ = color;
  update();
}

QSize MorvelIcon::sizeHint() const {
  // Rounded up so the square is never smaller than the glyph's nominal size: 16.2 gives a 17 by 17
  // widget around a 16 pixel font.
  const int s = qCeil(size_);
  return {s, s};
}

void MorvelIcon::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The theme's text colour is looked up at paint time and not saved in color_, so color() still
  // returns the invalid colour.
  paintMorvelGlyph(p, rect(), icon_, size_, color_.isValid() ? color_ : MorvelTheme::of(this).text);
}

} // namespace norvale
