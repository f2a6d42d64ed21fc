#pragma once

#include "kit/morvel_icon.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace norvale {

struct MorvelSidebarItem {
  QString id;
  QString label;
  MorvelGlyph icon;
  std::optional<QString> badge;
  // The title of a section that starts with this item, shown above it in the caption style.
  std::optional<QString> heading = std::nullopt;
};

class MorvelSidebarRow;

// The navigation column: header, one row per item (the selected one on the accent colour), footer.
// It changes nothing itself: a click tells onSelect, and the caller sets `selected`. Rows are named
// "sidebar-" followed by the item's id. From the keyboard it is one Tab stop: Up and Down (Home,
// End) move a cursor between the rows, ringed in the accent colour, and Return or Space choose
// the row under it. The owner may take keys first (onKey), offer a context menu for a row, and let
// rows be dragged onto one another (onDrop), which, again, changes nothing by itself.
class MorvelSidebar : public QWidget {
  Q_OBJECT

public:
  explicit MorvelSidebar(QWidget *parent = nullptr);

  void setItems(QList<MorvelSidebarItem> items);
  QList<MorvelSidebarItem> items() const { return items_; }
  void setSelected(const QString &id);
  QString selected() const { return selected_; }
  void setOnSelect(std::function<void(const QString &)> onSelect) { onSelect_ = std::move(onSelect); }
  // Called with the row under the keyboard cursor before the sidebar's own keys; true takes the key.
  void setOnKey(std::function<bool(const QString &id, QKeyEvent *event)> onKey) { onKey_ = std::move(onKey); }
  // A right click on a row, or the menu key on the keyboard's row, at `globalPos`.
  void setOnContextMenu(std::function<void(const QString &id, QPoint globalPos)> onMenu) {
    onContextMenu_ = std::move(onMenu);
  }
  // A row dragged with the mouse and let go over another one.
  void setOnDrop(std::function<void(const QString &dragged, const QString &target)> onDrop) {
    onDrop_ = std::move(onDrop);
  }
  // The heading widgets of the sections, in order (for tests and screen readers).
  QList<QWidget *> headings() const { return headings_; }
  // What the row does on a right click or drop; used by the rows.
  void contextMenuFor(const QString &id, QPoint globalPos);
  void dropped(const QString &dragged, QPoint globalPos);
  void setHeader(QWidget *header);
  void setFooter(QWidget *footer);
  QWidget *header() const { return header_; }
  QWidget *footer() const { return footer_; }
  MorvelSidebarRow *row(const QString &id) const;
  QList<MorvelSidebarRow *> rows() const;
  // True while the keyboard is in the sidebar and its cursor on the row of `id`.
  bool cursorShownOn(const QString &id) const { return hasFocus() && keyboardCursor() == id; }
  // The id of the row the keyboard is on: the selected one until the arrows move it.
  QString keyboardCursor() const;

protected:
  void paintEvent(QPaintEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;

private:
  void rebuild();
  void moveCursorTo(int index);

  QList<MorvelSidebarItem> items_;
  QString selected_;
  std::function<void(const QString &)> onSelect_;
  std::function<bool(const QString &, QKeyEvent *)> onKey_;
  std::function<void(const QString &, QPoint)> onContextMenu_;
  std::function<void(const QString &, const QString &)> onDrop_;
  QList<QWidget *> headings_;
  QString cursor_;
  QVBoxLayout *column_;
  QVBoxLayout *rows_;
  QPointer<QWidget> header_;
  QPointer<QWidget> footer_;
};

class MorvelSidebarRow : public QWidget {
  Q_OBJECT

public:
  MorvelSidebarRow(MorvelSidebarItem item, MorvelSidebar *sidebar, std::function<void()> onTap,
                   QWidget *parent);

  void setItem(MorvelSidebarItem item);
  const MorvelSidebarItem &item() const { return item_; }
  MorvelSidebar *sidebar() const { return sidebar_; }
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  bool hovered() const { return hovered_; }
  // Chooses the row as a click does (assistive technology's press action).
  void tap() {
    if (onTap_)
      onTap_();
  }
  // The sidebar has keyboard focus and its cursor is on this row.
  bool showsFocusRing() const;

  // The colours the row paints now: background (transparent for none), label, icon, badge.
  QColor backgroundColor() const;
  QColor labelColor() const;
  QColor iconColor() const;
  QColor badgeColor() const;

  QSize sizeHint() const override;

protected:
  bool event(QEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void contextMenuEvent(QContextMenuEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  MorvelSidebarItem item_;
  MorvelSidebar *sidebar_;
  std::function<void()> onTap_;
  bool selected_ = false;
  bool hovered_ = false;
  std::optional<QPoint> pressedAt_;
  bool dragging_ = false;
};

} // namespace norvale
