#pragma once

#include <QPointer>
#include <QWidget>

namespace norvale {

class MorvelDivider;

// Sidebar beside content with a draggable divider. The sidebar's width is remembered while the view
// lives and clamped to [140, M] on every layout, M being 0.35 of the width clamped to [140, 360].
class MorvelSplitView : public QWidget {
  Q_OBJECT

public:
  static constexpr qreal kMinSidebar = 140;
  static constexpr qreal kMaxSidebar = 360;

  MorvelSplitView(QWidget *sidebar, QWidget *content, bool showSidebar = true, qreal sideWidth = 200,
                  QWidget *parent = nullptr);

  static qreal maxSidebarWidth(qreal width);
  static qreal clampedSidebarWidth(qreal remembered, qreal width);

  bool showSidebar() const { return showSidebar_; }
  void setShowSidebar(bool show);
  // The remembered width and the width shown at the last layout.
  qreal rememberedWidth() const { return side_; }
  qreal shownWidth() const { return shown_; }
  // What a drag of the divider by `dx` points does.
  void dragBy(qreal dx);
  MorvelDivider *divider() const { return divider_; }

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  void relayout();

  QPointer<QWidget> sidebar_;
  QPointer<QWidget> content_;
  MorvelDivider *divider_;
  bool showSidebar_;
  qreal side_;
  qreal shown_ = 0;
};

} // namespace norvale
