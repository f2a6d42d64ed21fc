#include "kit/morvel_icon.h"

#include "kit/morvel_theme.h"

#include <QFontDatabase>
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
