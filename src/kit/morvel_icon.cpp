#include "kit/morvel_icon.h"

#include "kit/morvel_theme.h"

#include <QFontDatabase>
#include <QHash>
#include <QPainter>

namespace norvale {

QString morvelIconFamily() {
  static const QString family = [] {
    const int id =
        QFontDatabase::addApplicationFont(QStringLiteral(":/norvale/kit/MaterialIcons-Regular.ttf"));
    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    return families.isEmpty() ? QString() : families.first();
  }();
  return family;
}

QString morvelGlyphName(MorvelGlyph glyph) {
  static const QHash<char16_t, QString> names{
      {MorvelIcons::check.code, QStringLiteral("Chosen")},
      {MorvelIcons::chevronUp.code, QStringLiteral("Ascending")},
      {MorvelIcons::chevronDown.code, QStringLiteral("Descending")},
      {MorvelIcons::search.code, QStringLiteral("Search")},
      {MorvelIcons::clearCircle.code, QStringLiteral("Clear")},
      {MorvelIcons::close.code, QStringLiteral("Close")},
      {MorvelIcons::inbox.code, QStringLiteral("Inbox")},
      {MorvelIcons::groups.code, QStringLiteral("Groups")},
      {MorvelIcons::person.code, QStringLiteral("Person")},
      {MorvelIcons::settings.code, QStringLiteral("Settings")},
      {MorvelIcons::refresh.code, QStringLiteral("Refresh")},
      {MorvelIcons::add.code, QStringLiteral("Add")},
      {MorvelIcons::edit.code, QStringLiteral("Edit")},
      {MorvelIcons::remove.code, QStringLiteral("Delete")},
      {MorvelIcons::info.code, QStringLiteral("Information")},
      {MorvelIcons::warning.code, QStringLiteral("Warning")},
      {MorvelIcons::error.code, QStringLiteral("Error")},
      {MorvelIcons::checkCircle.code, QStringLiteral("Done")},
      {MorvelIcons::mail.code, QStringLiteral("Mail")},
      {MorvelIcons::chat.code, QStringLiteral("Chat")},
      {MorvelIcons::phone.code, QStringLiteral("Phone")},
      {MorvelIcons::label.code, QStringLiteral("Label")},
      {MorvelIcons::filter.code, QStringLiteral("Filter")},
      {MorvelIcons::logout.code, QStringLiteral("Sign out")},
      {MorvelIcons::route.code, QStringLiteral("Route")},
      {MorvelIcons::note.code, QStringLiteral("Note")},
      {MorvelIcons::update.code, QStringLiteral("Update")},
  };
  return names.value(glyph.code);
}

QFont morvelIconFont(qreal size) {
  QFont f(morvelIconFamily());
  f.setPixelSize(qMax(1, qRound(size)));
  f.setStyleStrategy(QFont::NoFontMerging);
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

void paintMorvelGlyph(QPainter &painter, const QRectF &rect, MorvelGlyph glyph, qreal size,
                      const QColor &color) {
  if (glyph.code == 0)
    return;
  painter.save();
  painter.setFont(morvelIconFont(size));
  painter.setPen(color);
  painter.drawText(rect, Qt::AlignCenter, QString(QChar(glyph.code)));
  painter.restore();
}

MorvelIcon::MorvelIcon(MorvelGlyph icon, qreal size, QColor color, QWidget *parent)
    : QWidget(parent), icon_(icon), size_(size), color_(color) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  morvelFollowTheme(this);
}

void MorvelIcon::setIcon(MorvelGlyph icon) {
  icon_ = icon;
  update();
}

void MorvelIcon::setIconSize(qreal size) {
  size_ = size;
  updateGeometry();
  update();
}

void MorvelIcon::setColor(const QColor &color) {
  color_ = color;
  update();
}

QSize MorvelIcon::sizeHint() const {
  const int s = qCeil(size_);
  return {s, s};
}

void MorvelIcon::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  paintMorvelGlyph(p, rect(), icon_, size_, color_.isValid() ? color_ : MorvelTheme::of(this).text);
}

} // namespace norvale
