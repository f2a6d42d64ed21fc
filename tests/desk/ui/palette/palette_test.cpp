// The palette and the saved views as a user meets them in the signed-in app, offscreen over the
// fake desk: Ctrl+K opens the palette over the desk and Escape gives the focus back; typing ranks
// commands, groups, networks and tickets, and Return carries out the first; the empty palette
// offers what was chosen last; "Save View…" puts the inbox's filters into the sidebar under
// "Views" with a count that follows the desk; Ctrl+Alt+1 chooses the first view, Alt+Down moves it,
// Delete removes it and "Undo" brings it back; and nothing opens while another sheet is open.
#include "desk/state/desk_store.h"
#include "desk/state/desk_views.h"
#include "desk/state/navigation.h"
#include "desk/state/session_controller.h"
#include "desk/state/session_views.h"
#include "desk/state/workspace.h"
#include "desk/ui/inbox/inbox_screen.h"
#include "desk/ui/palette/palette_sheet.h"
#include "desk/ui/palette/view_name_sheet.h"
#include "desk/ui/palette/views_section.h"
#include "desk/ui/shell/menu_bar.h"
#include "desk/ui/start/desk_app.h"
#include "kit/morvel_app.h"
#include "kit/morvel_banner.h"
#include "kit/morvel_button.h"
#include "kit/morvel_layer.h"
#include "kit/morvel_search_field.h"
#include "kit/morvel_sidebar.h"
#include "kit/morvel_text_field.h"
#include "kit/morvel_timing.h"
#include "ticket_fixtures.h"
#include "ui_session_rig.h"

#include <QAccessible>
#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QTest>

using namespace norvale;
using namespace morvel::care::v1;
using test::settle;

namespace {

constexpr int kPatience = 5000; // ms: the views' counts follow the desk on a real timer

Ticket ticket(const std::string &id, TicketState state, const std::string &group, const std::string &tenant) {
  Ticket made = test::makeTicket(id, state, 1);
  made.set_group(group);
  made.set_tenantid(tenant);
  made.set_tenantname(tenant == "rf" ? "Riverside Flats" : "Rose Orchard");
  made.set_subject("Fibre down at " + id);
  return made;
}

// A signed-in desk of four tickets, its window active.
struct Desk {
  test::SessionRig rig;
  std::unique_ptr<DeskApp> app;

  Desk() {
    MorvelTiming::current().animations = false;
    app = std::make_unique<DeskApp>(rig.controller());
    test::showSignedIn(*app);
    api().lastWatch()->pushResync();
    settle();
    api()
        .pending(QStringLiteral("listGroups"))
        ->reply(std::vector<Group>{test::makeGroup("noc", "Network Operations"),
                                   test::makeGroup("billing", "Billing")});
    settle();
    DeskListTicketsResponse page;
    *page.add_tickets() = ticket("T1", TICKET_STATE_NEW, "noc", "rf");
    *page.add_tickets() = ticket("T2", TICKET_STATE_ACKNOWLEDGED, "billing", "rf");
    *page.add_tickets() = ticket("T3", TICKET_STATE_RESOLVED, "noc", "ro");
    *page.add_tickets() = ticket("T4", TICKET_STATE_NEW, "", "ro");
    page.set_total(4);
    api().pending(QStringLiteral("listTickets"))->reply(page);
    settle();
    app->activateWindow();
    if (!QTest::qWaitForWindowActive(app.get())) {
      qFatal("the window did not become active");
    }
  }
  ~Desk() { app.reset(); }

  test::FakeDeskApi &api() const { return *rig.desk->lastApi(); }
  DeskStore *store() const { return app->session()->workspace()->store(); }
  DeskViews *views() const { return app->views()->current(); }
  QAction *item(const QString &text) const { return app->menuBar()->action(text); }
  MorvelLayer *layer() const {
    MorvelLayer *top = app->frame()->topLayer();
    return top && !top->isClosing() ? top : nullptr;
  }
  PaletteSheet *palette() const {
    return layer() ? qobject_cast<PaletteSheet *>(layer()->content()) : nullptr;
  }
  InboxScreen *inbox() const { return app->findChild<InboxScreen *>(); }
  MorvelSidebar *sidebar() const { return app->findChild<MorvelSidebar *>(); }

  void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget *focused = QApplication::focusWidget();
    QTest::keyClick(focused ? focused : app.get(), key, modifiers);
    settle();
  }
  void type(const QString &text) {
    QTest::keyClicks(QApplication::focusWidget(), text);
    settle();
  }
  // Opens the palette with Ctrl+K; false when nothing opened.
  bool openPalette() {
    press(Qt::Key_K, Qt::ControlModifier);
    return palette() && palette()->field()->lineEdit()->hasFocus();
  }
};

} // namespace

class PaletteTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void ctrlKOpensThePaletteAndEscapeGivesTheFocusBack() {
    Desk desk;
    QCOMPARE(desk.item(QStringLiteral("Go to…"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_K));
    QLineEdit *search = desk.inbox()->searchField()->lineEdit();
    search->setFocus();
    // Ctrl+K is also a line edit's "delete to the end": the palette's shortcut wins, the text stays.
    desk.type(QStringLiteral("abc"));
    search->setCursorPosition(1);
    QVERIFY(desk.openPalette());
    QCOMPARE(search->text(), QStringLiteral("abc"));
    // Read out: the field by its name, the list and each row whole, without markup.
    PaletteSheet *palette = desk.palette();
    QCOMPARE(QAccessible::queryAccessibleInterface(palette->field()->lineEdit())->text(QAccessible::Name),
             QStringLiteral("Go to"));
    QCOMPARE(QAccessible::queryAccessibleInterface(palette->results())->text(QAccessible::Name),
             QStringLiteral("Results"));
    QVERIFY(desk.item(QStringLiteral("Reload"))->isEnabled() == false); // the desk waits behind it

    desk.press(Qt::Key_Escape);
    QVERIFY(!desk.layer());
    QVERIFY(search->hasFocus());
    QVERIFY(desk.item(QStringLiteral("Reload"))->isEnabled());
  }

  void typingRanksAndReturnCarriesOutTheFirst() {
    Desk desk;
    Navigation *navigation = desk.app->navigation();

    QVERIFY(desk.openPalette());
    desk.type(QStringLiteral("hide sid"));
    QCOMPARE(desk.palette()->shownKeys().value(0), QStringLiteral("command:Hide Sidebar"));
    QListWidgetItem *first = desk.palette()->results()->item(0);
    QCOMPARE(first->data(Qt::AccessibleTextRole).toString(),
             QStringLiteral("Hide Sidebar, Command, Ctrl+Alt+S"));
    QCOMPARE(first->data(PaletteSheet::kPositionsRole).value<QList<int>>(),
             (QList<int>{0, 1, 2, 3, 5, 6, 7}));
    desk.press(Qt::Key_Return);
    QVERIFY(!desk.layer());
    QVERIFY(!navigation->sidebarVisible());

    // A group filters the inbox; Down moves to the second row first.
    navigation->go(Section::groups);
    settle();
    QVERIFY(desk.openPalette());
    desk.type(QStringLiteral("o"));
    const QStringList shown = desk.palette()->shownKeys();
    QVERIFY(shown.contains(QStringLiteral("group:noc")) && shown.contains(QStringLiteral("tenant:ro")));
    desk.palette()->field()->lineEdit()->clear();
    desk.type(QStringLiteral("billing"));
    QCOMPARE(desk.palette()->shownKeys(), QStringList{"group:billing"});
    desk.press(Qt::Key_Return);
    QCOMPARE(navigation->section(), Section::inbox);
    QCOMPARE(desk.store()->groupId(), QStringLiteral("billing"));

    // A network, reached with Down.
    QVERIFY(desk.openPalette());
    desk.type(QStringLiteral("r"));
    const int rose = int(desk.palette()->shownKeys().indexOf(QStringLiteral("tenant:ro")));
    QVERIFY(rose > 0);
    for (int i = 0; i < rose; ++i) {
      desk.press(Qt::Key_Down);
    }
    desk.press(Qt::Key_Return);
    QCOMPARE(desk.store()->tenant(), QStringLiteral("ro"));

    // What was chosen last leads the empty palette (the sidebar item reads "Show Sidebar" now, so the
    // command chosen as "Hide Sidebar" is not offered).
    QVERIFY(desk.openPalette());
    QCOMPARE(desk.palette()->shownKeys().mid(0, 2), (QStringList{"tenant:ro", "group:billing"}));
    desk.press(Qt::Key_Escape);
  }

  // An id typed whole finds the loaded ticket at once; the service is asked as well, and its
  // answers join the list; Return opens the first in the detail.
  void anIdOpensTheTicket() {
    Desk desk;
    QVERIFY(desk.openPalette());
    desk.type(QStringLiteral("T3"));
    QCOMPARE(desk.palette()->shownKeys().value(0), QStringLiteral("ticket:T3"));
    const auto searches = desk.api().calls(QStringLiteral("listTickets"));
    QCOMPARE(searches.back()->request<DeskListTicketsRequest>().query(), std::string("T3"));
    QCOMPARE(searches.back()->request<DeskListTicketsRequest>().limit(), PaletteTicketSearch::kLimit);
    DeskListTicketsResponse answer;
    *answer.add_tickets() = ticket("T3", TICKET_STATE_RESOLVED, "noc", "ro");
    *answer.add_tickets() = ticket("T30", TICKET_STATE_NEW, "noc", "ro"); // not loaded
    searches.back()->reply(answer);
    settle();
    QCOMPARE(desk.palette()->shownKeys().mid(0, 2), (QStringList{"ticket:T3", "ticket:T30"}));
    QCOMPARE(desk.palette()->results()->item(1)->data(PaletteSheet::kDetailRole).toString(),
             QStringLiteral("Fibre down at T30 · New"));
    desk.press(Qt::Key_Down);
    desk.press(Qt::Key_Return);
    QCOMPARE(desk.store()->selectedId(), std::optional<QString>(QStringLiteral("T30")));
    desk.api().pending(QStringLiteral("getTicket"))->reply(ticket("T30", TICKET_STATE_NEW, "noc", "ro"));
    settle();

    // The open ticket's actions are commands too: "Route…" opens its sheet, "Add Note…" the note.
    QVERIFY(desk.openPalette());
    desk.type(QStringLiteral("route"));
    QCOMPARE(desk.palette()->shownKeys().value(0), QStringLiteral("command:Route…"));
    desk.press(Qt::Key_Return);
    QVERIFY(desk.layer() && desk.layer()->content()->objectName() != QStringLiteral("palette"));
    QVERIFY(desk.layer()->content()->findChild<QWidget *>(QStringLiteral("route-submit")));
    desk.press(Qt::Key_Escape);
    QVERIFY(!desk.layer());
    QVERIFY(desk.openPalette());
    desk.type(QStringLiteral("add note"));
    desk.press(Qt::Key_Return);
    auto *note = desk.app->findChild<MorvelTextField *>(QStringLiteral("note-text"));
    QVERIFY(note);
    QCOMPARE(QApplication::focusWidget(), note->editor());
  }

  void aSavedViewShowsInTheSidebarWithACountThatFollowsTheDesk() {
    Desk desk;
    desk.store()->setFilters({StateFilter::open, QString(), QStringLiteral("noc"), QString()});
    settle();
    desk.item(QStringLiteral("Save View…"))->trigger();
    settle();
    auto *sheet = desk.layer() ? qobject_cast<ViewNameSheet *>(desk.layer()->content()) : nullptr;
    QVERIFY(sheet);
    QVERIFY(sheet->nameField()->lineEdit()->hasFocus());
    desk.press(Qt::Key_Return); // no name yet
    QVERIFY(sheet->errorBanner()->isVisible());
    desk.type(QStringLiteral("Open NOC"));
    desk.press(Qt::Key_Return);
    QVERIFY(!desk.layer());

    MorvelSidebarRow *row = desk.sidebar()->row(ViewsSection::idOf(QStringLiteral("Open NOC")));
    QVERIFY(row);
    QCOMPARE(row->item().badge, std::optional<QString>(QStringLiteral("1")));
    QCOMPARE(desk.sidebar()->headings().size(), 1);
    // Two more open tickets of the group arrive; the count follows.
    desk.api().lastWatch()->pushTicket(ticket("T5", TICKET_STATE_NEW, "noc", "rf"));
    desk.api().lastWatch()->pushTicket(ticket("T6", TICKET_STATE_IN_PROGRESS, "noc", "rf"));
    settle();
    QTRY_COMPARE_WITH_TIMEOUT(
        desk.sidebar()->row(ViewsSection::idOf(QStringLiteral("Open NOC")))->item().badge,
        std::optional<QString>(QStringLiteral("3")), kPatience);

    // Choosing it brings its filters back, from the sidebar and by Ctrl+Alt+1.
    desk.store()->setFilters({StateFilter::all, QStringLiteral("ro"), QString(), QStringLiteral("x")});
    QCOMPARE(desk.item(QStringLiteral("Open NOC"))->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_1));
    desk.press(Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(desk.store()->state(), StateFilter::open);
    QCOMPARE(desk.store()->groupId(), QStringLiteral("noc"));
    QCOMPARE(desk.store()->tenant(), QString());
    QCOMPARE(desk.store()->text(), QString());
    QCOMPARE(desk.inbox()->searchField()->lineEdit()->text(), QString());

    // And it is in the palette.
    QVERIFY(desk.openPalette());
    desk.type(QStringLiteral("open noc"));
    QCOMPARE(desk.palette()->shownKeys().value(0), QStringLiteral("view:Open NOC"));
    desk.press(Qt::Key_Escape);
  }

  void viewsMoveAndComeBackFromTheKeyboard() {
    Desk desk;
    for (const char *name : {"First", "Second", "Third"}) {
      QCOMPARE(desk.views()->saveCurrent(QString::fromLatin1(name)), SavedViews::Refusal::none);
    }
    settle();
    MorvelSidebar *sidebar = desk.sidebar();
    const auto viewRows = [sidebar] {
      QStringList labels;
      for (const MorvelSidebarItem &item : sidebar->items()) {
        if (item.id.startsWith(QLatin1String("view-"))) {
          labels << item.label;
        }
      }
      return labels;
    };
    QCOMPARE(viewRows(), (QStringList{"First", "Second", "Third"}));
    sidebar->setFocus();
    settle();
    for (int i = 0; i < 2; ++i) { // from the selected Inbox down to By group, then First
      desk.press(Qt::Key_Down);
    }
    QCOMPARE(sidebar->keyboardCursor(), ViewsSection::idOf(QStringLiteral("First")));
    desk.press(Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(viewRows(), (QStringList{"Second", "First", "Third"}));
    QCOMPARE(sidebar->keyboardCursor(), ViewsSection::idOf(QStringLiteral("First"))); // it moves along
    QCOMPARE(desk.item(QStringLiteral("Second"))->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_1));

    desk.press(Qt::Key_Delete);
    QCOMPARE(viewRows(), (QStringList{"Second", "Third"}));
    auto *undo = desk.app->findChild<MorvelButton *>(QStringLiteral("view-undo-button"));
    QVERIFY(undo && undo->isVisible());
    QVERIFY(desk.item(QStringLiteral("Undo Delete View"))->isEnabled());
    QTest::keyClick(undo, Qt::Key_Space);
    settle();
    QCOMPARE(viewRows(), (QStringList{"Second", "First", "Third"}));
    QVERIFY(!undo->isVisible());

    // With the mouse: Third dragged onto Second takes its place.
    MorvelSidebarRow *third = sidebar->row(ViewsSection::idOf(QStringLiteral("Third")));
    MorvelSidebarRow *second = sidebar->row(ViewsSection::idOf(QStringLiteral("Second")));
    const QPoint target = third->mapFromGlobal(second->mapToGlobal(second->rect().center()));
    QTest::mousePress(third, Qt::LeftButton, Qt::NoModifier, third->rect().center());
    QMouseEvent move(QEvent::MouseMove, QPointF(target), third->mapToGlobal(QPointF(target)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(third, &move);
    QTest::mouseRelease(third, Qt::LeftButton, Qt::NoModifier, target);
    settle();
    QCOMPARE(viewRows(), (QStringList{"Third", "Second", "First"}));
  }

  void nothingOpensWhileAnotherSheetIsOpen() {
    Desk desk;
    desk.item(QStringLiteral("Save View…"))->trigger();
    settle();
    QVERIFY(qobject_cast<ViewNameSheet *>(desk.layer()->content()));
    QVERIFY(!desk.item(QStringLiteral("Go to…"))->isEnabled());
    QVERIFY(!desk.item(QStringLiteral("Save View…"))->isEnabled());
    desk.press(Qt::Key_K, Qt::ControlModifier);
    QVERIFY(qobject_cast<ViewNameSheet *>(desk.layer()->content()));
    desk.press(Qt::Key_Escape);
    QVERIFY(!desk.layer());
  }
};

QTEST_MAIN(PaletteTest)
#include "palette_test.moc"
