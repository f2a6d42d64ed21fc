#pragma once

#include "desk/ui/desk_context.h"
#include "platform/menu_conventions.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <memory>

class QAction;
class QMenu;
class QMenuBar;

namespace norvale {

class DeskPalette;
class DeskViews;
class MorvelApp;

// The application's menu bar around a page of the app: "Norvale", then, once signed in, "Edit" and
// "View", then "Window". On macOS it is the system's menu bar, whose application menu adds the
// system's own items (Services, Hide, Quit); elsewhere it stands at the top of the window above the
// page, with the same items where the system has them. Shortcuts hold Ctrl (Command on macOS).
// While a sheet is open the desk's commands are disabled, shortcuts included, so that nothing acts
// behind it; Quit, Minimize, the full-screen item, About and the update items stay.
class DeskMenuBar : public QWidget {
  Q_OBJECT

public:
  // Without a session (start-up could not finish) it is the menu bar of a signed-out app.
  DeskMenuBar(QWidget *child, DeskContext context, MenuBarKind kind = platformMenuBarKind(),
              QWidget *parent = nullptr);
  ~DeskMenuBar() override;

  QWidget *child() const { return child_; }
  QMenuBar *menuBar() const { return bar_; }
  // The menus shown now, in order.
  QList<QMenu *> visibleMenus() const;
  // The item labelled `text` in any menu, or null.
  QAction *action(const QString &text) const;
  // The palette and the saved views' sheets.
  DeskPalette *palette() const { return palette_; }
  // The items the palette offers: every item of the menus but the palette's own and the views'.
  QList<QAction *> paletteCommands() const;
  // "Columns" in the View menu: the inbox's columns, each shown or hidden by hand. Its items are
  // made as it opens, from the inbox on screen.
  QMenu *columnsMenu() const { return columnsMenu_; }
  // The About dialog while it is open.
  QMessageBox *aboutDialog() const { return about_; }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void showEvent(QShowEvent *event) override;

private:
  void build();
  void refresh();
  // Follows the layers of the app frame and the window's state, once the bar stands in them.
  void watchFrame();
  // A sheet is open over the app: the desk's commands wait until it closes.
  bool sheetOpen() const;
  bool signedIn() const;
  void showAbout();
  void reload();
  void toggleFullScreen();
  // Makes the columns menu's items for the inbox on screen, checked while a column shows.
  void fillColumnsMenu();
  // Follows the saved views of the workspace signed in now.
  void followViews();
  DeskViews *views() const;

  QAction *addItem(QMenu *menu, const QString &text, const QKeySequence &shortcut, std::function<void()> run);

  DeskContext context_;
  MenuBarKind kind_;
  QPointer<QWidget> child_;
  QMenuBar *bar_;
  // The native menu bar belongs to the application rather than to a window.
  std::unique_ptr<QMenuBar> nativeBar_;
  QMenu *appMenu_ = nullptr;
  QMenu *editMenu_ = nullptr;
  QMenu *viewMenu_ = nullptr;
  QMenu *windowMenu_ = nullptr;
  QMenu *columnsMenu_ = nullptr;
  QAction *signOut_ = nullptr;
  QAction *fullScreen_ = nullptr;
  QPointer<MorvelApp> frame_;
  QPointer<QWidget> watchedWindow_;
  QAction *sidebar_ = nullptr;
  QAction *notifyNewTickets_ = nullptr;
  QAction *markAllRead_ = nullptr;
  QAction *goTo_ = nullptr;
  QAction *saveView_ = nullptr;
  QAction *undoDeleteView_ = nullptr;
  // Ctrl+Alt+1 … 9: the first nine saved views in their sidebar order.
  QList<QAction *> viewItems_;
  DeskPalette *palette_ = nullptr;
  QPointer<DeskViews> followedViews_;
  QList<QAction *> signedInItems_;
  QPointer<QMessageBox> about_;
};

} // namespace norvale
