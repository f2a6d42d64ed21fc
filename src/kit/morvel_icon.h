#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

class QPainter;

namespace norvale {

// One glyph of the kit's icon set (Material Icons, shipped inside the app as a resource).
struct MorvelGlyph {
  char16_t code = 0;
  bool operator==(const MorvelGlyph &) const = default;
};

namespace MorvelIcons {
inline constexpr MorvelGlyph check{0xe5ca};
inline constexpr MorvelGlyph chevronUp{0xe5ce};
inline constexpr MorvelGlyph chevronDown{0xe5cf};
inline constexpr MorvelGlyph search{0xe8b6};
inline constexpr MorvelGlyph clearCircle{0xe5c9};
inline constexpr MorvelGlyph close{0xe5cd};
inline constexpr MorvelGlyph inbox{0xe156};
inline constexpr MorvelGlyph groups{0xe7ef};
inline constexpr MorvelGlyph person{0xe7fd};
inline constexpr MorvelGlyph settings{0xe8b8};
inline constexpr MorvelGlyph refresh{0xe5d5};
inline constexpr MorvelGlyph add{0xe145};
inline constexpr MorvelGlyph edit{0xe3c9};
inline constexpr MorvelGlyph remove{0xe872};
inline constexpr MorvelGlyph info{0xe88e};
inline constexpr MorvelGlyph warning{0xe002};
inline constexpr MorvelGlyph error{0xe000};
inline constexpr MorvelGlyph checkCircle{0xe86c};
inline constexpr MorvelGlyph mail{0xe158};
inline constexpr MorvelGlyph chat{0xe0b7};
inline constexpr MorvelGlyph phone{0xe0cd};
inline constexpr MorvelGlyph label{0xe892};
inline constexpr MorvelGlyph filter{0xe152};
inline constexpr MorvelGlyph logout{0xe9ba};
inline constexpr MorvelGlyph route{0xe52e};  // "directions"
inline constexpr MorvelGlyph note{0xe0b9};   // "comment"
inline constexpr MorvelGlyph update{0xe8d7}; // "system_update_alt"
} // namespace MorvelIcons

// The icon font at `size` logical points; registers the font on first use.
QFont morvelIconFont(qreal size);
// The family the icon font registered under (empty if the resource could not be loaded).
QString morvelIconFamily();
// What the glyph stands for, in a word a screen reader can say for an icon-only control ("Refresh");
// empty for a glyph the kit does not name.
QString morvelGlyphName(MorvelGlyph glyph);
// Paints `glyph` centred in `rect` at `size` points in `color`.
void paintMorvelGlyph(QPainter &painter, const QRectF &rect, MorvelGlyph glyph, qreal size,
                      const QColor &color);

// An icon glyph at a size and colour. An invalid colour paints in the palette's text colour.
class MorvelIcon : public QWidget {
  Q_OBJECT

public:
  explicit MorvelIcon(MorvelGlyph icon = {}, qreal size = 16, QColor color = {}, QWidget *parent = nullptr);

  MorvelGlyph icon() const { return icon_; }
  void setIcon(MorvelGlyph icon);
  qreal iconSize() const { return size_; }
  void setIconSize(qreal size);
  QColor color() const { return color_; }
  void setColor(const QColor &color);

  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  MorvelGlyph icon_;
  qreal size_;
  QColor color_;
};

} // namespace norvale
