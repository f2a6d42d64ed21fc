// The menu bar: which menus and items show before and after sign-in, what each item does, its
// shortcuts, "Find" reaching an inbox that is built only after the item was chosen, and the native
// variant's roles.
#include "desk/state/app_commands.h"
#include "desk/state/navigation.h"
#include "desk/state/session_controller.h"
#include "desk/ui/inbox/inbox_screen.h"
#include "desk/ui/shell/menu_bar.h"
#include "desk/ui/start/desk_app.h"
#include "desk/ui/start/root.h"
#include "kit/morvel_app.h"
#include "kit/morvel_menu.h"
#include "kit/morvel_search_field.h"
#include "kit/morvel_sheet.h"
#include "ui_session_rig.h"
#include "update/app_identity.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>

using namespace norvale;
using test::settle;

namespace {

// Drives the in-window menu bar through a complete DeskApp: tests look an item up by its text,
// trigger it or send its keys, then read the navigation, the root or the inbox for the effect.
// Sign-in, sign-out and changes of screen finish in later turns of the event loop, so settle()
// stands between such an action and the check of its result. The rig is declared before the app
// and so outlives the window that uses its controller. The native variant is built on its own,
// without a DeskApp.
struct Desk {
  test::SessionRig rig;
  std::unique_ptr<DeskApp> app;

  // Shortcuts and keyboard focus need an active window, hence the activation. Nothing is saved in
  // the rig, so once settled the app stands at the sign-in screen.
  Desk() {
    app = std::make_unique<DeskApp>(rig.controller());
    app->resize(1320, 820);
    app->show();
    app->activateWindow();
    settle();
  }

  void signIn() {
    // The sign-in is still running when collect() returns; its result can be read once settle()
    // has let it finish.
    auto done =
        test::collect(app->session()->signIn(QStringLiteral("dana"), QStringLiteral("pw"), QString()));
    settle();
    QVERIFY(*done);
  }
  DeskMenuBar *menuBar() const { return app->menuBar(); }
  // Matches the text an item has now and gives null when no item reads so. An item that changes
  // its text is therefore found under its current wording alone.
  QAction *item(const QString &text) const { return menuBar()->action(text); }
  QStringList menus() const {
    QStringList titles;
    for (QMenu *menu : menuBar()->visibleMenus()) {
      titles << menu->title();
    }
    return titles;
  }
  // The items a user can choose in a menu, as its lines read.
  QStringList shownItems(const QString &menuTitle) const {
    // Hidden actions are left out and separators read as "-", so comparing the list checks order
    // and grouping too. A menu that is not shown gives an empty list.
    QStringList lines;
    for (QMenu *menu : menuBar()->visibleMenus()) {
      if (menu->title() != menuTitle) {
        continue;
      }
      for (QAction *action : menu->actions()) {
        if (action->isVisible()) {
          lines << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
      }
    }
    return lines;
  }
};

} // namespace

class MenuBarTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void menusBeforeAndAfterSignIn() {
    Desk desk;
    QVERIFY(desk.menuBar());
    QCOMPARE(desk.menus(), (QStringList{"Norvale", "Window"}));
    QVERIFY(!desk.item(QStringLiteral("Sign Out"))->isVisible());
    // The lookup also reaches items of menus that are not shown. Find has to be disabled and not
    // just out of sight, because an enabled action could still answer its shortcut.
    QVERIFY(!desk.item(QStringLiteral("Find"))->isEnabled());
    QCOMPARE(desk.item(QStringLiteral("Quit Norvale"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    QCOMPARE(desk.shownItems(QStringLiteral("Window")), QStringList{"Minimize"});

    desk.signIn();
    QCOMPARE(desk.menus(), (QStringList{"Norvale", "Edit", "View", "Window"}));
    QVERIFY(desk.item(QStringLiteral("Sign Out"))->isVisible());
    QCOMPARE(desk.shownItems(QStringLiteral("Edit")),
             (QStringList{"Find", "Go to…", "-", "Mark All as Read"}));
    QAction *notify = desk.item(QStringLiteral("Notify Me of New Tickets"));
    QVERIFY(notify->isVisible() && notify->isCheckable() && notify->isChecked());
    // Columns is a submenu, which counts as one line here through its menu action.
    QCOMPARE(desk.shownItems(QStringLiteral("View")),
             (QStringList{"Hide Sidebar", "Reload", "Columns", "-", "Inbox", "By group", "-", "Save View…",
                          "-", "Enter Full Screen"}));
    QCOMPARE(desk.item(QStringLiteral("Find"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    QCOMPARE(desk.item(QStringLiteral("Reload"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    QCOMPARE(desk.item(QStringLiteral("Hide Sidebar"))->shortcut(),
             QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));

    desk.item(QStringLiteral("Sign Out"))->trigger();
    settle();
    QCOMPARE(desk.app->root()->screen(), Root::Screen::signIn);
    QCOMPARE(desk.menus(), (QStringList{"Norvale", "Window"}));
  }

  void viewItemsMoveTheNavigation() {
    Desk desk;
    desk.signIn();
    QVERIFY(QTest::qWaitForWindowActive(desk.app.get()));
    Navigation *navigation = desk.app->navigation();

    // The desk starts on the inbox, so Ctrl+2 comes first; Ctrl+1 then has a change to make.
    QTest::keyClick(desk.app.get(), Qt::Key_2, Qt::ControlModifier);
    QCOMPARE(navigation->section(), Section::groups);
    QTest::keyClick(desk.app.get(), Qt::Key_1, Qt::ControlModifier);
    QCOMPARE(navigation->section(), Section::inbox);

    QTest::keyClick(desk.app.get(), Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(navigation->sidebarVisible(), false);
    // One toggle, two wordings: after hiding, the item is found as "Show Sidebar" and the old text
    // finds nothing.
    QVERIFY(desk.item(QStringLiteral("Show Sidebar")));
    QVERIFY(!desk.item(QStringLiteral("Hide Sidebar")));
    desk.item(QStringLiteral("Show Sidebar"))->trigger();
    QCOMPARE(navigation->sidebarVisible(), true);
  }

  // "Columns" in the View menu and the inbox header's context menu show and hide the same columns:
  // a choice made in one reads in the other. Away from the inbox there are no columns to choose.
  void theColumnsMenuAndTheHeaderMenuShareTheirChoice() {
    Desk desk;
    desk.signIn();
    auto *inbox = desk.app->findChild<InboxScreen *>();
    QVERIFY(inbox);
    QMenu *columns = desk.menuBar()->columnsMenu();
    QVERIFY(columns->menuAction()->isEnabled());
    const auto viewItem = [columns](const QString &label) -> QAction * {
      // The menu is filled when it is about to show, so without this signal the lookup would read
      // an empty or outdated list.
      Q_EMIT columns->aboutToShow(); // as the menu opens
      for (QAction *action : columns->actions())
        if (action->text() == label)
          return action;
      return nullptr;
    };
    // Asks the table for its items on each call, so the check mark is the one the header menu
    // would show now.
    const auto headerItem = [inbox](const QString &label) {
      for (const MorvelMenuItem &item : inbox->table()->columnMenuItems())
        if (item.label == label)
          return item;
      return MorvelMenuItem{};
    };
    // Has to come before the first viewItem() call, which fills the menu; after it there is one
    // action for each column spec.
    QCOMPARE(columns->actions().size(), 0);
    QCOMPARE(viewItem(QStringLiteral("Group"))->isChecked(), true);
    QCOMPARE(columns->actions().size(), inbox->table()->columnSpecs().size());
    QCOMPARE(headerItem(QStringLiteral("Group")).icon, std::optional<MorvelGlyph>(MorvelIcons::check));

    viewItem(QStringLiteral("Group"))->trigger();
    // The column's header widget stays in the tree when hidden, so it can be found in both states.
    // isVisibleTo() asks about the path up to the table and not about the whole window.
    QVERIFY(!desk.app->findChild<QWidget *>(QStringLiteral("col-group"))->isVisibleTo(inbox->table()));
    QCOMPARE(headerItem(QStringLiteral("Group")).icon, std::nullopt);

    headerItem(QStringLiteral("Group")).onChosen();
    QVERIFY(desk.app->findChild<QWidget *>(QStringLiteral("col-group"))->isVisibleTo(inbox->table()));
    QCOMPARE(viewItem(QStringLiteral("Group"))->isChecked(), true);

    // Turning to the groups takes the inbox out of the window, so the inbox pointer is not used
    // from here on.
    desk.app->navigation()->go(Section::groups);
    settle();
    QVERIFY(!columns->menuAction()->isEnabled());
  }

  void reloadStartsAReloadEvenWhileOneRuns() {
    Desk desk;
    desk.signIn();
    auto api = desk.rig.desk->lastApi();
    // There is no settle() between the two triggers, and the fake leaves requests open until a
    // test answers them, so the second reload meets the first still running. Sign-in itself lists
    // no groups, which makes the count exactly 2.
    desk.item(QStringLiteral("Reload"))->trigger();
    desk.item(QStringLiteral("Reload"))->trigger();
    settle();
    QCOMPARE(api->calls(QStringLiteral("listGroups")).size(), size_t(2));
  }

  // The inbox is built when the navigation turns to it and takes the command over then; the retry
  // for an inbox built a turn later is covered with the command bus itself.
  void findFromTheGroupOverviewFocusesTheInboxSearch() {
    Desk desk;
    desk.signIn();
    Navigation *navigation = desk.app->navigation();
    // Leaves the inbox first, so that Find has to bring it back before there is a search field to
    // focus.
    navigation->go(Section::groups);
    settle();
    desk.app->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(desk.app.get()));

    desk.item(QStringLiteral("Find"))->trigger();
    settle();
    QCOMPARE(navigation->section(), Section::inbox);
    auto *inbox = desk.app->findChild<InboxScreen *>();
    QVERIFY(inbox);
    QVERIFY(inbox->searchField()->lineEdit()->hasFocus());
  }

  // The item says what choosing it will do, whichever way the window got there.
  void theFullScreenItemFollowsTheWindow() {
    Desk desk;
    desk.signIn();
    desk.item(QStringLiteral("Enter Full Screen"))->trigger();
    QVERIFY(desk.app->window()->isFullScreen());
    QVERIFY(desk.item(QStringLiteral("Exit Full Screen")));
    QVERIFY(!desk.item(QStringLiteral("Enter Full Screen")));
    // Goes around the menu item on purpose: the text has to follow the window's state, not the
    // item's own trigger.
    desk.app->window()->showNormal();
    QVERIFY(desk.item(QStringLiteral("Enter Full Screen")));
  }

  // A sheet is modal: nothing of the desk acts behind it, from the menu or its shortcuts. What is
  // the app's or the window's stays in reach.
  void aSheetPutsTheDeskCommandsOutOfReach() {
    Desk desk;
    desk.signIn();
    QVERIFY(QTest::qWaitForWindowActive(desk.app.get()));
    auto *inbox = desk.app->findChild<InboxScreen *>();
    QVERIFY(inbox);
    (void)showMorvelSheet<int>(inbox, [] {
      // The line edit gives the sheet something that takes the keyboard focus, where the key
      // presses below are sent.
      return new MorvelSheet(QStringLiteral("Route ticket T1"), QString(), new QLineEdit, {});
    });
    settle();
    QVERIFY(desk.app->frame()->hasOpenSheet());
    const QStringList desks{"Sign Out", "Find",  "Go to…",   "Hide Sidebar",
                            "Reload",   "Inbox", "By group", "Save View…"};
    const QStringList stay{"About Norvale", "Quit Norvale", "Minimize", "Enter Full Screen"};
    for (const QString &text : desks) {
      QVERIFY2(!desk.item(text)->isEnabled(), qPrintable(text));
    }
    for (const QString &text : stay) {
      QVERIFY2(desk.item(text)->isEnabled(), qPrintable(text));
    }
    Navigation *navigation = desk.app->navigation();
    // Sent to the focused widget, as typing over an open sheet would be. Ctrl+2 would turn to the
    // groups and Ctrl+F would focus the search, so both checks below fail if either shortcut gets
    // through.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_2, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(navigation->section(), Section::inbox);
    QVERIFY(!inbox->searchField()->lineEdit()->hasFocus());

    desk.app->frame()->pop();
    // Closing the sheet may take a while after pop(), so this polls instead of checking once.
    QTRY_VERIFY(!desk.app->frame()->hasOpenSheet());
    for (const QString &text : desks) {
      QVERIFY2(desk.item(text)->isEnabled(), qPrintable(text));
    }
    // The same keys work again, which shows that it was the sheet that held them back.
    QTest::keyClick(desk.app.get(), Qt::Key_2, Qt::ControlModifier);
    QCOMPARE(navigation->section(), Section::groups);
  }

  void aboutOpensADialogWithTheVersion() {
    Desk desk;
    // Triggered without signing in: the item belongs to the app and not to a session.
    desk.item(QStringLiteral("About Norvale"))->trigger();
    QMessageBox *about = desk.menuBar()->aboutDialog();
    QVERIFY(about && about->isVisible());
    // Plain text keeps the version label from being read as markup.
    QCOMPARE(about->textFormat(), Qt::PlainText);
    QVERIFY(about->text().contains(AppIdentity::current().label()));
    about->accept();
    settle();
    // Once closed the dialog is no longer handed out, so a caller must not keep the pointer past
    // accept().
    QVERIFY(!desk.menuBar()->aboutDialog());
  }

  void theNativeMenuBarHandsTheSystemItsItems() {
    test::SessionRig rig;
    auto session = rig.controller();
    Navigation navigation;
    AppCommands commands;
    DeskMenuBar bar(new QWidget(), DeskContext{session.get(), &navigation, &commands}, MenuBarKind::native);
    // On macOS Qt shares a menu bar that has no parent among all windows; one with a parent would
    // belong to that window.
    QVERIFY(!bar.menuBar()->parent());
    // Qt moves items into the macOS application menu by role. Setting the roles outright keeps
    // that from depending on Qt's guess from the item's text.
    QCOMPARE(bar.action(QStringLiteral("About Norvale"))->menuRole(), QAction::AboutRole);
    QCOMPARE(bar.action(QStringLiteral("Quit Norvale"))->menuRole(), QAction::QuitRole);
    QCOMPARE(bar.action(QStringLiteral("Sign Out"))->menuRole(), QAction::ApplicationSpecificRole);
    QVERIFY(bar.action(QStringLiteral("Zoom")));
    QVERIFY(bar.action(QStringLiteral("Bring All to Front")));
    // On macOS Qt::CTRL stands for Command and Qt::META for Control, so this reads
    // Control+Command+S, where the in-window bar has Ctrl+Alt+S.
    QCOMPARE(bar.action(QStringLiteral("Hide Sidebar"))->shortcut(),
             QKeySequence(Qt::CTRL | Qt::META | Qt::Key_S));
  }
};

QTEST_MAIN(MenuBarTest)
#include "menu_bar_test.moc"
