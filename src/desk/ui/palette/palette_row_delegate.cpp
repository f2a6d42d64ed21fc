/*
 * Paints a palette row from the outside in: the selection box, then the kind at the right edge,
 * the side text to its left, and last the title in what remains. The variable "right" carries the
 * shrinking limit from one step to the next, so the order of the steps matters. Texts and match
 * positions come from the roles that PaletteSheet sets on its items.
 */
#include "desk/ui/palette/palette_row_delegate.h"

#include "desk/ui/palette/palette_sheet.h"
#include "kit/morvel_text.h"
#include "kit/morvel_theme.h"

#include <QFontMetricsF>
#include <QPainter>

namespace norvale {

// The view is the delegate's parent and also the widget whose theme and fonts are used for
// painting.
PaletteRowDelegate::PaletteRowDelegate(QWidget *view) : QStyledItemDelegate(view), view_(view) {}

// One height for each row, whatever its contents; the sheet relies on it for uniform item sizes
// and for the list's fixed height.
QSize PaletteRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const {
  return {option.rect.width(), kRowHeight};
}

void PaletteRowDelegate::paint(QPainter *p, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const {
  const MorvelPalette &pal = MorvelTheme::of(view_);
  const bool current = option.state & QStyle::State_Selected;
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(option.rect).adjusted(4, 1, -4, -1);
  if (current) {
    p->setPen(Qt::NoPen);
    p->setBrush(pal.accent);
    p->drawRoundedRect(box, 6, 6);
  }
  const QColor text = current ? pal.onAccent : pal.text;
  const QColor secondary = current ? pal.onAccent : pal.textSecondary;
  QRectF inner = box.adjusted(10, 0, -10, 0);

  // The kind, then the side text, from the right.
  const MorvelTextStyle caption = MorvelText::caption(view_, secondary);
  const QFontMetricsF captionMetrics(caption.font);
  const QString kind = index.data(PaletteSheet::kKindRole).toString();
  const qreal kindWidth = captionMetrics.horizontalAdvance(kind);
  // drawText() at a point takes the baseline, so the line is centred by hand: with a centre of 17,
  // a height of 14 and an ascent of 11, the baseline is 17 - 7 + 11 = 21.
  const qreal baselineCaption = inner.center().y() - captionMetrics.height() / 2 + captionMetrics.ascent();
  p->setFont(caption.font);
  p->setPen(secondary);
  p->drawText(QPointF(inner.right() - kindWidth, baselineCaption), kind);
  qreal right = inner.right() - kindWidth - 12;
  const QString detail = index.data(PaletteSheet::kDetailRole).toString();
  // The side text gets at most 45 % of the room left of the kind. With 520 free that is 234, which
  // after the gap of 12 leaves the title at least 274.
  const qreal detailRoom = std::max<qreal>(0, (right - inner.left()) * 0.45);
  const QString shownDetail = captionMetrics.elidedText(detail, Qt::ElideRight, detailRoom);
  const qreal detailWidth = captionMetrics.horizontalAdvance(shownDetail);
  p->drawText(QPointF(right - detailWidth, baselineCaption), shownDetail);
  // Without a side text the title gets its gap as well.
  right -= detailWidth + (detailWidth > 0 ? 12 : 0);

  // The title, letter runs in bold where they matched.
  const MorvelTextStyle body = MorvelText::body(view_, text);
  const MorvelTextStyle bold = MorvelText::body(view_, text, 700);
  const QFontMetricsF bodyMetrics(body.font);
  const QFontMetricsF boldMetrics(bold.font);
  const QString title = index.data(Qt::DisplayRole).toString();
  const QList<int> positions = index.data(PaletteSheet::kPositionsRole).value<QList<int>>();
  const qreal baseline = inner.center().y() - bodyMetrics.height() / 2 + bodyMetrics.ascent();
  qreal x = inner.left();
  qsizetype next = 0;
  qsizetype i = 0;
  const qreal ellipsis = bodyMetrics.horizontalAdvance(QStringLiteral("…"));
  // Cuts the title into runs of matched and unmatched letters. Positions must be ascending indexes
  // into the title, as "next" only moves forward: "Route" with 0 and 1 gives a bold "Ro", then a
  // plain "ute".
  while (i < title.size()) {
    const bool matched = next < positions.size() && positions[next] == i;
    qsizetype end = i;
    while (end < title.size() && (next < positions.size() && positions[next] == end) == matched) {
      if (matched) {
        ++next;
      }
      ++end;
    }
    const QString run = title.mid(i, end - i);
    const QFontMetricsF &metrics = matched ? boldMetrics : bodyMetrics;
    const qreal width = metrics.horizontalAdvance(run);
    p->setFont(matched ? bold.font : body.font);
    p->setPen(text);
    // The run is shortened in its own font, as bold letters are wider. If not even a shortened
    // piece comes back, a lone ellipsis still shows that the title goes on.
    if (x + width > right) {
      const QString cut = metrics.elidedText(run, Qt::ElideRight, std::max<qreal>(0, right - x));
      p->drawText(QPointF(x, baseline), cut.isEmpty() ? QStringLiteral("…") : cut);
      break;
    }
    p->drawText(QPointF(x, baseline), run);
    x += width;
    i = end;
    // This run fitted, but more title follows and an ellipsis would no longer fit after it, so the
    // title ends here.
    if (x + ellipsis > right && i < title.size()) {
      p->drawText(QPointF(x, baseline), QStringLiteral("…"));
      break;
    }
  }
  p->restore();
}

} // namespace norvale
