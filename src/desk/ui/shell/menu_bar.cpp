/*
 * Builds the desk's menus once, then shows, hides, enables and relabels their items as the app
 * changes. Signals from the session, navigation, commands, preferences and saved views, as well as
 * the frame's layers and the window's state, all lead to refresh(), which reads the present state
 * afresh instead of tracking what changed. The columns menu is filled separately each time it
 * opens. The palette is handed the same QActions that stand in the menus, so both run the same
 * handlers.
 */
#include "desk/ui/shell/menu_bar.h"
#include "desk/ui/shared_texts.h"

#include "desk/state/app_commands.h"
#include "desk/state/desk_store.h"
#include "desk/state/desk_views.h"
#include "desk/state/detached.h"
#include "desk/state/navigation.h"
#include "desk/state/session_controller.h"
#include "desk/state/session_views.h"
#include "desk/state/workspace.h"
#include "desk/ui/inbox/inbox_screen.h"
#include "desk/ui/palette/desk_palette.h"
#include "desk/ui/palette/palette_texts.h"
#include "desk/ui/presence/desktop_presence.h"
#include "desk/ui/shell/shell_texts.h"
#include "kit/morvel_app.h"
#include "update/app_identity.h"
#include "update/ui/update_menu.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QVBoxLayout>

namespace norvale {

// The items must exist before anything can call refresh(), which uses them without null checks; so
// build() comes before the connections. The palette is made earlier, but its callback reads the
// menus only when called, and must not be called until build() has made them.
DeskMenuBar::DeskMenuBar(QWidget *child, DeskContext context, MenuBarKind kind, QWidget *parent)
    : QWidget(parent), context_(context), kind_(kind), child_(child) {
  setObjectName(QStringLiteral("menu-bar-host"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (kind_ == MenuBarKind::native) {
    // A menu bar without a parent becomes the application's menu bar on macOS.
    nativeBar_ = std::make_unique<QMenuBar>();
    // With no parent to delete it, the native bar is owned by nativeBar_; bar_ is only a plain
    // pointer to whichever bar is in use.
    bar_ = nativeBar_.get();
  } else {
    bar_ = new QMenuBar(this);
    // Set as the layout's menu bar, it stands above the layout's items, and the page gets all the
    // room below.
    layout->setMenuBar(bar_);
  }
  bar_->setObjectName(QStringLiteral("menu-bar"));
  if (child_) {
    layout->addWidget(child_, 1);
    child_->show();
  }
  palette_ = new DeskPalette(
      this, context_, [this] { return paletteCommands(); }, this);
  // On the application object the filter sees the events of every widget, which the Ctrl+K case
  // needs. It is live before build() has run, so eventFilter() tests goTo_ for null.
  qApp->installEventFilter(this);
  build();

  // Any part of the context may be missing, as when start-up could not finish; the menu then
  // simply does not follow it.
  if (context_.views) {
    connect(context_.views, &SessionViews::replaced, this, &DeskMenuBar::followViews);
  }
  followViews();
  if (context_.session) {
    connect(context_.session, &SessionController::changed, this, &DeskMenuBar::refresh);
  }
  if (context_.navigation) {
    connect(context_.navigation, &Navigation::changed, this, &DeskMenuBar::refresh);
  }
  if (context_.commands) {
    connect(context_.commands, &AppCommands::changed, this, &DeskMenuBar::refresh);
  }
  if (context_.desktop) {
    connect(context_.desktop->preferences(), &DeskPreferences::changed, this, &DeskMenuBar::refresh);
  }
  refresh();
}

DeskMenuBar::~DeskMenuBar() {
  // The page below may still write the user's choices as it goes (the inbox keeps the detail's
  // width), after this menu's items are gone.
  if (context_.desktop) {
    // Left to itself the connection would end only in QObject's destructor, after QWidget's has
    // deleted the page. A preference written in between would run refresh() on items that no
    // longer exist.
    disconnect(context_.desktop->preferences(), nullptr, this, nullptr);
  }
}

// The menu owns the new item, and the connection ends with this widget. An empty key sequence
// gives an item without a shortcut. `run` is called unchecked, so it must hold a function. Items
// repeat while their key is held unless the caller turns that off afterwards.
QAction *DeskMenuBar::addItem(QMenu *menu, const QString &text, const QKeySequence &shortcut,
                              std::function<void()> run) {
  QAction *item = menu->addAction(text);
  item->setShortcut(shortcut);
  item->setAutoRepeat(true);
  connect(item, &QAction::triggered, this, [run = std::move(run)] { run(); });
  return item;
}

void DeskMenuBar::build() {
  const bool native = kind_ == MenuBarKind::native;

  appMenu_ = bar_->addMenu(shared_texts::appName());
  QAction *about = addItem(appMenu_, shell_texts::aboutItem(), {}, [this] { showAbout(); });
  // On macOS Qt uses the role to move an item into the application menu; elsewhere the item stays
  // where it was added.
  about->setMenuRole(QAction::AboutRole);
  const QList<QAction *> updates = updateMenuItems(this);
  if (!updates.isEmpty()) {
    appMenu_->addSeparator();
    for (QAction *item : updates) {
      item->setMenuRole(QAction::ApplicationSpecificRole);
      appMenu_->addAction(item);
    }
  }
  appMenu_->addSeparator();
  signOut_ = addItem(appMenu_, shell_texts::signOutItem(), {}, [this] {
    if (signedIn()) {
      startDetached(context_.session->signOut());
    }
  });
  signOut_->setMenuRole(QAction::ApplicationSpecificRole);
  // Kept in the user's settings; the item shows the choice with a check mark.
  notifyNewTickets_ = addItem(appMenu_, shell_texts::notifyNewTickets(), {}, [this] {
    if (context_.desktop) {
      // A checkable item flips before it emits triggered, so isChecked() is already the new
      // choice. The setChecked() in refresh() does not emit triggered, so showing the stored value
      // does not write it again.
      context_.desktop->preferences()->setNotifyNewTickets(notifyNewTickets_->isChecked());
    }
  });
  notifyNewTickets_->setCheckable(true);
  notifyNewTickets_->setMenuRole(QAction::ApplicationSpecificRole);
  appMenu_->addSeparator();
  QAction *quit = addItem(appMenu_, shell_texts::quitItem(), QKeySequence(Qt::CTRL | Qt::Key_Q),
                          [] { QCoreApplication::quit(); });
  quit->setMenuRole(QAction::QuitRole);

  editMenu_ = bar_->addMenu(shell_texts::editMenu());
  QAction *find = addItem(editMenu_, shell_texts::findItem(), QKeySequence(Qt::CTRL | Qt::Key_F), [this] {
    if (signedIn() && context_.navigation && context_.commands) {
      findInInbox(*context_.navigation, *context_.commands);
    }
  });

  goTo_ = addItem(editMenu_, palette_texts::goTo(), QKeySequence(Qt::CTRL | Qt::Key_K), [this] {
    if (signedIn()) {
      startDetached(palette_->open());
    }
  });
  goTo_->setAutoRepeat(false);
  // Kept out of signedInItems_ because being signed in is not enough: refresh() shows it only
  // while a removed view can still be brought back.
  undoDeleteView_ =
      addItem(editMenu_, palette_texts::undoDeleteView(), QKeySequence(Qt::CTRL | Qt::Key_Z), [this] {
        if (signedIn() && views()) {
          views()->undoRemove();
        }
      });

  editMenu_->addSeparator();
  markAllRead_ = addItem(editMenu_, shell_texts::markAllAsRead(), {}, [this] {
    if (signedIn() && context_.desktop && context_.desktop->marks()) {
      context_.desktop->marks()->markAllRead();
    }
  });

  viewMenu_ = bar_->addMenu(shell_texts::viewMenu());
  sidebar_ = addItem(
      viewMenu_, shell_texts::hideSidebar(), QKeySequence(sidebarToggleModifiers(kind_) | Qt::Key_S), [this] {
        if (signedIn() && context_.navigation) {
          context_.navigation->toggleSidebar();
          if (context_.desktop) {
            // Read back after the toggle, so the stored value is the state the sidebar has now.
            context_.desktop->preferences()->setSidebarVisible(context_.navigation->sidebarVisible());
          }
        }
      });
  QAction *reloadItem =
      addItem(viewMenu_, shell_texts::reload(), QKeySequence(Qt::CTRL | Qt::Key_R), [this] { reload(); });
  columnsMenu_ = viewMenu_->addMenu(shell_texts::columnsMenu());
  columnsMenu_->setObjectName(QStringLiteral("columns-menu"));
  connect(columnsMenu_, &QMenu::aboutToShow, this, &DeskMenuBar::fillColumnsMenu);
  viewMenu_->addSeparator();
  // Makes a handler for one section. The inner lambda copies `section`, as the parameter is gone
  // by the time the item is triggered.
  const auto go = [this](Section section) {
    return [this, section] {
      if (signedIn() && context_.navigation) {
        context_.navigation->go(section);
      }
    };
  };
  QAction *inbox =
      addItem(viewMenu_, shared_texts::inbox(), QKeySequence(Qt::CTRL | Qt::Key_1), go(Section::inbox));
  QAction *groups =
      addItem(viewMenu_, shared_texts::byGroup(), QKeySequence(Qt::CTRL | Qt::Key_2), go(Section::groups));
  viewMenu_->addSeparator();
  saveView_ = addItem(viewMenu_, palette_texts::saveView(), {}, [this] {
    if (signedIn()) {
      startDetached(palette_->saveView());
    }
  });
  // All nine items are made now, nameless, and refresh() names and shows as many as there are
  // views. The digit keys are consecutive, so place 0 gets Ctrl+Alt+1 and place 8 gets Ctrl+Alt+9.
  // The handler checks the place against the list again, since the list can change after the item
  // was made.
  for (int place = 0; place < 9; ++place) {
    QAction *item =
        addItem(viewMenu_, QString(), QKeySequence(Qt::CTRL | Qt::ALT | (Qt::Key_1 + place)), [this, place] {
          DeskViews *kept = views();
          if (signedIn() && kept && place < kept->views().size()) {
            if (context_.navigation) {
              context_.navigation->go(Section::inbox);
            }
            kept->choose(place);
          }
        });
    item->setAutoRepeat(false);
    viewItems_.append(item);
  }
  viewMenu_->addSeparator();
  fullScreen_ = addItem(viewMenu_, shell_texts::enterFullScreen(), QKeySequence(fullScreenKey(kind_)),
                        [this] { toggleFullScreen(); });
  // These items share one rule in refresh(): visible while signed in. Items with further
  // conditions, such as the saved views and the undo, are set there one by one. A new command that
  // needs a session belongs in this list.
  signedInItems_ = {find, goTo_, markAllRead_, sidebar_, reloadItem, inbox, groups, saveView_, fullScreen_};

  windowMenu_ = bar_->addMenu(shell_texts::windowMenu());
  addItem(windowMenu_, shell_texts::minimize(), QKeySequence(Qt::CTRL | Qt::Key_M),
          [this] { window()->showMinimized(); });
  if (native) {
    addItem(windowMenu_, shell_texts::zoom(), {}, [this] {
      QWidget *w = window();
      w->isMaximized() ? w->showNormal() : w->showMaximized();
    });
    windowMenu_->addSeparator();
    addItem(windowMenu_, shell_texts::bringAllToFront(), {}, [this] {
      window()->raise();
      window()->activateWindow();
    });
  }
}

bool DeskMenuBar::signedIn() const {
  return context_.session && context_.session->workspace() && context_.session->user();
}

// Can run any number of times, since it sets every state outright and toggles nothing. It needs
// the items from build().
void DeskMenuBar::refresh() {
  const bool in = signedIn();
  signOut_->setVisible(in);
  editMenu_->menuAction()->setVisible(in);
  viewMenu_->menuAction()->setVisible(in);
  // Hidden items keep no shortcut alive: before sign-in Ctrl+F and friends do nothing.
  const bool sheet = sheetOpen();
  for (QAction *item : signedInItems_) {
    item->setVisible(in);
    item->setEnabled(in && (item == fullScreen_ || !sheet));
  }
  signOut_->setEnabled(!sheet);
  notifyNewTickets_->setEnabled(!sheet);
  fullScreen_->setText(window()->isFullScreen() ? shell_texts::exitFullScreen()
                                                : shell_texts::enterFullScreen());
  notifyNewTickets_->setVisible(context_.desktop != nullptr);
  notifyNewTickets_->setChecked(context_.desktop && context_.desktop->preferences()->notifyNewTickets());
  DeskViews *kept = in ? views() : nullptr;
  undoDeleteView_->setVisible(kept && kept->undoableRemoval());
  undoDeleteView_->setEnabled(kept && kept->undoableRemoval() && !sheet);
  for (int place = 0; place < viewItems_.size(); ++place) {
    QAction *item = viewItems_[place];
    // With three saved views, places 0 to 2 are shown and 3 to 8 lose their text and are hidden. A
    // view named "R&D" gets the text "R&&D", which the menu draws as "R&D".
    const bool shown = kept && place < kept->views().size();
    // The names are the user's own: "&" in one is a letter, not a mnemonic.
    item->setText(shown ? QString(kept->views()[place].name).replace(QLatin1Char('&'), QStringLiteral("&&"))
                        : QString());
    item->setVisible(shown);
    item->setEnabled(shown && !sheet);
  }
  // the columns are the inbox's: elsewhere there are none to choose
  columnsMenu_->menuAction()->setVisible(in);
  columnsMenu_->menuAction()->setEnabled(
      in && !sheet && (!context_.navigation || context_.navigation->section() == Section::inbox));
  // Without navigation there is no sidebar state to ask, so the item reads as if the sidebar were
  // shown.
  const bool sidebarShown = !context_.navigation || context_.navigation->sidebarVisible();
  sidebar_->setText(sidebarShown ? shell_texts::hideSidebar() : shell_texts::showSidebar());
}

DeskViews *DeskMenuBar::views() const {
  return context_.views ? context_.views->current() : nullptr;
}

// Lets go of the old views before taking the new, so a workspace that is no longer current cannot
// cause a refresh. followedViews_ is a QPointer and reads null if the old views were deleted
// first. A set signOut_ stands for the items having been built.
void DeskMenuBar::followViews() {
  if (followedViews_) {
    disconnect(followedViews_, nullptr, this, nullptr);
  }
  followedViews_ = views();
  if (followedViews_) {
    connect(followedViews_, &DeskViews::changed, this, &DeskMenuBar::refresh);
  }
  if (signOut_) {
    refresh();
  }
}

// Hidden menus are passed over whole, so a signed-out app offers nothing from Edit or View. Within
// a visible menu an item's own state is not tested, so the list can hold hidden or disabled ones.
// Submenus such as the columns are left out.
QList<QAction *> DeskMenuBar::paletteCommands() const {
  QList<QAction *> commands;
  for (QMenu *menu : {appMenu_, editMenu_, viewMenu_, windowMenu_}) {
    if (!menu->menuAction()->isVisible()) {
      continue;
    }
    for (QAction *item : menu->actions()) {
      // Saved views are offered as views, and the palette does not offer itself.
      if (item->isSeparator() || item->menu() || item == goTo_ || viewItems_.contains(item)) {
        continue;
      }
      commands.append(item);
    }
  }
  return commands;
}

void DeskMenuBar::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  watchFrame();
}

// Safe to repeat on every show: the frame and the window are taken up again only if they differ
// from the ones already followed, and the old ones are released first. It waits for the show
// because the widget may not yet stand in its final window when it is constructed.
void DeskMenuBar::watchFrame() {
  if (MorvelApp *frame = MorvelApp::of(this); frame && frame != frame_) {
    if (frame_) {
      disconnect(frame_, nullptr, this, nullptr);
    }
    frame_ = frame;
    connect(frame, &MorvelApp::layersChanged, this, &DeskMenuBar::refresh);
  }
  if (QWidget *w = window(); w != watchedWindow_) {
    if (watchedWindow_) {
      watchedWindow_->removeEventFilter(this);
    }
    watchedWindow_ = w;
    w->installEventFilter(this);
  }
  refresh();
}

bool DeskMenuBar::eventFilter(QObject *watched, QEvent *event) {
  // Ctrl+K is also the line edits' "delete to the end of the line" on Linux: a focused field would
  // take the key and the palette would never open from one. Kept from the field, the key goes to
  // the shortcut instead.
  if (event->type() == QEvent::ShortcutOverride && goTo_ && goTo_->isVisible() && goTo_->isEnabled()) {
    const auto *key = static_cast<QKeyEvent *>(event);
    const auto *widget = qobject_cast<QWidget *>(watched);
    if (QKeySequence(key->keyCombination()) == goTo_->shortcut() && widget && widget->window() == window()) {
      // An accepted override tells Qt that the widget wants the key for itself, so the event is
      // left ignored; returning true keeps the field from seeing and accepting it. The window test
      // leaves fields in other windows, such as dialogs, their own Ctrl+K.
      event->ignore();
      return true;
    }
  }
  // The state can also change from outside the menu, by the window system for one, so the
  // full-screen label follows the event and not the command.
  if (watched == watchedWindow_ && event->type() == QEvent::WindowStateChange) {
    refresh();
  }
  return QWidget::eventFilter(watched, event);
}

bool DeskMenuBar::sheetOpen() const {
  return frame_ && frame_->hasOpenSheet();
}

QList<QMenu *> DeskMenuBar::visibleMenus() const {
  QList<QMenu *> menus;
  for (QMenu *menu : {appMenu_, editMenu_, viewMenu_, windowMenu_}) {
    if (menu->menuAction()->isVisible()) {
      menus.append(menu);
    }
  }
  return menus;
}

// Compares the whole label, any "&" included, and returns the first match in menu order. Hidden
// items are found too; the items of submenus are not searched.
QAction *DeskMenuBar::action(const QString &text) const {
  for (QMenu *menu : {appMenu_, editMenu_, viewMenu_, windowMenu_}) {
    for (QAction *item : menu->actions()) {
      if (item->text() == text) {
        return item;
      }
    }
  }
  return nullptr;
}

// Keeps to one dialog: a second call raises the open one. The dialog deletes itself on closing,
// which clears the QPointer about_, so the next call makes a new one. open() returns at once,
// hence the dialog lives on the heap.
void DeskMenuBar::showAbout() {
  if (about_) {
    about_->raise();
    return;
  }
  auto *dialog = new QMessageBox(QMessageBox::NoIcon, shell_texts::aboutItem(),
                                 shared_texts::appName() + QLatin1Char('\n') + AppIdentity::current().label(),
                                 QMessageBox::Ok, window());
  dialog->setObjectName(QStringLiteral("about-dialog"));
  dialog->setTextFormat(Qt::PlainText);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  about_ = dialog;
  dialog->open();
}

// Starts from an empty menu each time, so it stays empty when there is no inbox on the page or
// nobody is signed in.
void DeskMenuBar::fillColumnsMenu() {
  columnsMenu_->clear();
  auto *inbox = child_ ? child_->findChild<InboxScreen *>() : nullptr;
  if (!inbox || !signedIn()) {
    return;
  }
  InboxScreen::TicketTable *table = inbox->table();
  const QList<MorvelTableBase::ColumnSpec> specs = table->columnSpecs();
  // Counted before any item is made, because the last visible column must be recognised: with one
  // column shown, its item is checked and disabled, while the others can still be switched on.
  int shown = 0;
  for (int c = 0; c < specs.size(); ++c) {
    shown += table->isColumnShown(c) ? 1 : 0;
  }
  for (int c = 0; c < specs.size(); ++c) {
    QAction *item =
        columnsMenu_->addAction(QString(specs[c].label).replace(QLatin1Char('&'), QStringLiteral("&&")));
    item->setCheckable(true);
    item->setChecked(table->isColumnShown(c));
    // the table keeps one column at least
    item->setEnabled(!(item->isChecked() && shown == 1) && !sheetOpen());
    // The items stay until the menu is next filled and may outlive the table, so the handler holds
    // a QPointer and does nothing once the table is gone.
    QPointer<MorvelTableBase> kept(table);
    connect(item, &QAction::triggered, this, [kept, c](bool checked) {
      if (kept) {
        kept->setColumnShown(c, checked);
      }
    });
  }
}

void DeskMenuBar::reload() {
  if (!signedIn()) {
    return;
  }
  if (DeskStore *store = context_.session->workspace()->store()) {
    startDetached(store->reload());
  }
}

void DeskMenuBar::toggleFullScreen() {
  if (!signedIn()) {
    return;
  }
  QWidget *w = window();
  // Flips only the full-screen bit and keeps the others: a maximized window becomes maximized and
  // full screen, and is maximized again after the second call.
  w->setWindowState(w->windowState() ^ Qt::WindowFullScreen);
}

} // namespace norvale
