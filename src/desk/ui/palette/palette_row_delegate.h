#pragma once

#include <QStyledItemDelegate>

namespace norvale {

// Paints one row of the palette in the kit's look: the title with its matched letters in bold, the
// side text and the kind at the right in the secondary colours, the current row on the selection
// colour. The row's texts are plain: they are drawn, never read as markup.
class PaletteRowDelegate : public QStyledItemDelegate {
  Q_OBJECT

public:
  static constexpr int kRowHeight = 34;

  explicit PaletteRowDelegate(QWidget *view);

  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
  QWidget *view_;
};

} // namespace norvale
