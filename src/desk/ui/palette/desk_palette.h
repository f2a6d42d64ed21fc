#pragma once

#include "desk/ui/desk_context.h"

#include <QAction>
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

namespace norvale {

class DeskStore;
class DeskViews;

// Opens the palette and the "Save View…" sheet over the signed-in desk and carries out what the
// user chose in the palette: a command of the menu bar runs (if it is still enabled), a ticket
// opens in the inbox's detail, a group or network filters the inbox, a saved view restores its
// filters. Whatever was chosen becomes the first of the recent entries.
class DeskPalette : public QObject {
  Q_OBJECT

public:
  using Commands = std::function<QList<QAction *>()>;

  // `anchor` is the widget the sheets are opened from; `commands` gives the menu bar's items.
  DeskPalette(QWidget *anchor, DeskContext context, Commands commands, QObject *parent = nullptr);

  // Null while signed out.
  DeskStore *store() const;
  DeskViews *views() const;

  // Shows the palette; completes once it closed and its choice has been carried out.
  QCoro::Task<> open();
  // Asks for a name and saves the inbox's filters under it.
  QCoro::Task<> saveView();
  // Carries out the palette entry of `key`.
  void run(const QString &key);
  // The menu bar's commands and those of the open ticket's action bar ("Route…", "Set State…",
  // "Add Note…"), the latter enabled while the bar offers them.
  QList<QAction *> commands();

private:
  // The control of the open ticket's action bar named `key` while it is shown and enabled.
  QWidget *ticketControl(const char *key) const;

  QPointer<QWidget> anchor_;
  DeskContext context_;
  Commands commands_;
  QAction *route_;
  QAction *setState_;
  QAction *addNote_;
};

} // namespace norvale
