#pragma once

#include "desk/ui/desk_context.h"
#include "kit/morvel_sidebar.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

class QKeyEvent;

namespace norvale {

class DeskViews;
class MorvelButton;
class MorvelLabel;

// The saved views in the desk's sidebar, under the heading "Views", each with its live count of
// tickets ("+" when more may match than are loaded). Choosing one shows the inbox with its filters.
// On a view's row, Alt+Up and Alt+Down move it, F2 renames it, Delete removes it, and the menu key
// (or a right click) offers the same; a row can also be dragged onto another to take its place.
// A removed view can be brought back with the undo strip's "Undo" for a few seconds.
class ViewsSection : public QObject {
  Q_OBJECT

public:
  ViewsSection(MorvelSidebar *sidebar, DeskContext context, QObject *parent = nullptr);

  // Null while signed out.
  DeskViews *views() const;
  // The rows of the views, to follow the sections' rows; the first carries the heading.
  QList<MorvelSidebarItem> items() const;
  // The sidebar id of the view at `index`.
  static QString idOf(const QString &name);
  // Chooses the view of a sidebar row; false when `id` is not a view's.
  bool choose(const QString &id);
  // The strip with "Undo" after a removal, for the content column.
  QWidget *undoStrip() const { return undo_; }

  QCoro::Task<> rename(int index);
  void remove(int index);
  bool moveBy(int index, int step);

Q_SIGNALS:
  // The rows changed (views added, renamed, moved, removed, counted).
  void changed();

private:
  void follow();
  int indexOfId(const QString &id) const;
  bool onKey(const QString &id, QKeyEvent *event);
  void showMenu(const QString &id, QPoint globalPos);
  void refreshUndo();

  QPointer<MorvelSidebar> sidebar_;
  DeskContext context_;
  QPointer<DeskViews> followed_;
  QWidget *undo_;
  MorvelLabel *undoText_;
  MorvelButton *undoButton_;
};

} // namespace norvale
