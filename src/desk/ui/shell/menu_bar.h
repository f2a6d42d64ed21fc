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

// The application's menu bar around a page of the app: "Norvale", then, once signed in, "Edit" and
// "View", then "Window". On macOS it is the system's menu bar, whose application menu adds the
// system's own items (Services, Hide, Quit); elsewhere it stands at the top of the window above the
// page, with the same items where the system has them. Shortcuts hold Ctrl (Command on macOS).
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
  // The About dialog while it is open.
  QMessageBox *aboutDialog() const { return about_; }

private:
  void build();
  void refresh();
  bool signedIn() const;
  void showAbout();
  void reload();
  void toggleFullScreen();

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
  QAction *signOut_ = nullptr;
  QAction *sidebar_ = nullptr;
  QList<QAction *> signedInItems_;
  QPointer<QMessageBox> about_;
};

} // namespace norvale
