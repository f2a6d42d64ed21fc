#pragma once

#include "kit/morvel_icon.h"

#include <QCoro/QCoroTask>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace norvale {

struct MorvelMenuItem {
  QString label;
  std::function<void()> onChosen;
  std::optional<MorvelGlyph> icon;
};

class MorvelMenuPanel;

// One row of an open menu: lit (accent) while the pointer is over it or the keyboard moved to it.
class MorvelMenuRow : public QWidget {
  Q_OBJECT

public:
  MorvelMenuRow(MorvelMenuItem item, MorvelMenuPanel *panel, int index);

  const MorvelMenuItem &item() const { return item_; }
  int index() const { return index_; }
  // Lit: under the pointer or moved to by the keyboard.
  bool hovered() const;
  QSize sizeHint() const override;

protected:
  bool event(QEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  MorvelMenuItem item_;
  MorvelMenuPanel *panel_;
  int index_;
};

// The panel of an open menu. It holds the keyboard: Up/Down/Home/End move the lit row, Return,
// Enter or Space choose it, a letter lights the next row starting with it; Escape reaches the
// layer, which closes the menu without a choice.
class MorvelMenuPanel : public QWidget {
  Q_OBJECT

public:
  MorvelMenuPanel(const QList<MorvelMenuItem> &items, qreal minWidth,
                  std::function<void(const MorvelMenuItem &)> choose);

  QList<MorvelMenuRow *> rows() const { return rows_; }
  // Some row shows an icon (a check mark): every row keeps its place, so that the words line up.
  bool hasIcons() const { return hasIcons_; }
  // -1 when no row is lit.
  int activeIndex() const { return active_; }
  void setActiveIndex(int index);
  void choose(int index);

  QSize sizeHint() const override;

protected:
  void keyPressEvent(QKeyEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  bool jumpToLetter(const QString &typed);

  qreal minWidth_;
  std::function<void(const MorvelMenuItem &)> choose_;
  QList<MorvelMenuRow *> rows_;
  bool hasIcons_ = false;
  int active_ = -1;
};

// Opens a pop-up menu over the window of `context` with its top-left corner at `position` (in the
// coordinates of the layer host, see morvelLayerHost), at least `minWidth` and at most 360 wide.
// Completes when the menu closes; a chosen item's onChosen runs after the menu has closed, and
// keyboard focus is back where it was before the menu opened. With no items it completes at once
// and shows nothing. `activeIndex` is the row lit when it opens (a drop-down lights its current
// value); without one, a menu opened from the keyboard lights its first row.
QCoro::Task<> showMorvelMenu(QWidget *context, QList<MorvelMenuItem> items, QPointF position,
                             qreal minWidth = 0, int activeIndex = -1);

} // namespace norvale
