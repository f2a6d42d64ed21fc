#pragma once

#include <QPointer>
#include <QWidget>

namespace norvale {

class MorvelDivider;

// List beside detail with a draggable divider. The detail's width is remembered while the view
// lives and clamped to [minDetailWidth, D] on every layout, D being the width less 280 clamped to
// [minDetailWidth, 1200]; the list takes the rest. Dragging to the left widens the detail.
class MorvelSplitPane : public QWidget {
  Q_OBJECT

public:
  static constexpr qreal kListReserve = 280;
  static constexpr qreal kMaxDetail = 1200;

  MorvelSplitPane(QWidget *list, QWidget *detail, qreal detailWidth = 480, qreal minDetailWidth = 320,
                  QWidget *parent = nullptr);

  static qreal maxDetailWidth(qreal width, qreal minDetailWidth);
  static qreal clampedDetailWidth(qreal remembered, qreal width, qreal minDetailWidth);

  qreal rememberedWidth() const { return w_; }
  qreal shownWidth() const { return shown_; }
  void dragBy(qreal dx);
  MorvelDivider *divider() const { return divider_; }
  QWidget *list() const { return list_; }
  QWidget *detail() const { return detail_; }

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  void relayout();

  QPointer<QWidget> list_;
  QPointer<QWidget> detail_;
  MorvelDivider *divider_;
  qreal w_;
  qreal min_;
  qreal shown_ = 0;
};

} // namespace norvale
