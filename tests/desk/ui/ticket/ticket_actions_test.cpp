// The action bar is where a dispatcher changes a ticket: what it shows must follow the store's busy
// flag and every outcome, and a late outcome must never reach a bar that has gone.
#include "action_fixture.h"

#include "desk/state/desk_texts.h"
#include "desk/ui/ticket/route_sheet.h"
#include "desk/ui/ticket/state_sheet.h"
#include "desk/ui/ticket/ticket_actions.h"
#include "desk/ui/ticket/ticket_detail.h"
#include "kit/morvel_banner.h"
#include "kit/morvel_button.h"
#include "kit/morvel_label.h"
#include "kit/morvel_segmented.h"
#include "kit/morvel_select.h"
#include "kit/morvel_text_field.h"
#include "kit/morvel_timing.h"
#include "label_lines.h"
#include "long_text.h"

#include <QAccessible>
#include <QPointer>
#include <QTest>

using namespace norvale;
using namespace norvale::test;
using namespace morvel::care::v1;

namespace {

// Builds a bar on the fixture's store, mounts it in the fixture and finds its controls by key. The
// helpers search from view at the time of the call, so a test may point view at another bar, and
// must not use them once the bar is deleted.
struct Bar {
  explicit Bar(ActionFixture &fixture) : view(fixture.mount(new TicketActions(fixture.store.get()))) {}

  MorvelButton *button(const char *key) const { return byKey<MorvelButton>(view, QString::fromLatin1(key)); }
  MorvelTextField *note() const { return byKey<MorvelTextField>(view, QStringLiteral("note-text")); }
  MorvelSegmentedBase *kind() const { return byKey<MorvelSegmentedBase>(view, QStringLiteral("note-kind")); }
  MorvelBanner *banner() const { return byKey<MorvelBanner>(view, QStringLiteral("action-message")); }
  bool captionShown() const {
    return byKey<MorvelLabel>(view, QStringLiteral("note-caption"))->isVisibleTo(view);
  }
  // The banner's words, or none while it is hidden.
  std::optional<QString> shownMessage() const {
    return banner()->isVisibleTo(view) ? std::optional<QString>(banner()->message()) : std::nullopt;
  }
  // Clicks the middle of the segment as a user would, so the control's own hit testing is covered.
  // Segment 0 is the internal note, segment 1 the note to the tenant.
  void chooseKind(int segment) const {
    QTest::mouseClick(kind(), Qt::LeftButton, {}, kind()->segmentRect(segment).center().toPoint());
  }

  // Turns null when the bar is deleted, whether by the test itself or by the detail that owns it.
  QPointer<TicketActions> view;
};

// What a screen reader announces for each control that the keyboard can reach under `root`, by key
// (the key of the nearest named ancestor for an editor inside a kit field).
QMap<QString, QString> spokenNames(QWidget *root) {
  QMap<QString, QString> names;
  for (QWidget *w : root->findChildren<QWidget *>()) {
    // Skips hidden widgets, those Tab cannot reach, and those that hand their focus to a proxy;
    // the proxy is a widget of its own and is judged separately.
    if (!w->isVisibleTo(root) || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy()) {
      continue;
    }
    QString key;
    // Starts at the widget itself and climbs to the first one with an object name, so an unnamed
    // editor is listed under the key of its field.
    for (QWidget *up = w; up && key.isEmpty(); up = up->parentWidget()) {
      key = up->objectName();
    }
    QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(w);
    // A control without an accessible interface is entered with an empty name, so it shows up as a
    // difference in the comparison instead of vanishing. Two controls with the same key would
    // leave one entry, the later one.
    names.insert(key, spoken ? spoken->text(QAccessible::Name) : QString());
  }
  return names;
}

// One key to whatever holds the keyboard focus, as the user types it.
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget *focused = QApplication::focusWidget();
  // On failure this returns from the helper, not from the test; the test is marked as failed and
  // goes on.
  QVERIFY2(focused, "nothing has the keyboard focus");
  QTest::keyClick(focused, Qt::Key(key), modifiers);
}

// Sends the text as single key events to the focused widget, so a test that lost the focus on its
// way through the form notices it here or in the wrong field.
void type(const QString &text) {
  QWidget *focused = QApplication::focusWidget();
  QVERIFY2(focused, "nothing has the keyboard focus");
  QTest::keyClicks(focused, text);
}

// The key of the widget with the keyboard focus, or of the kit control whose editor has it.
QString focusedKey() {
  // Focus usually sits in an unnamed editor inside a control, so the walk goes up to the first
  // named widget. The result is empty when nothing has the focus.
  for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget()) {
    if (!w->objectName().isEmpty()) {
      return w->objectName();
    }
  }
  return {};
}

} // namespace

class TicketActionsTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Runs once before the first test. The tests look up a sheet directly after the click that opens
  // it, without waiting for a transition.
  void initTestCase() { MorvelTiming::current().animations = false; }

  void aChangeInFlightDisablesTheButtonsButNotTheNote() {
    ActionFixture desk;
    Bar bar(desk);
    for (const char *key : {"act-route", "act-state", "act-note"}) {
      QVERIFY2(bar.button(key)->isActive(), key);
    }

    bar.note()->setText(QStringLiteral("Checked the amplifier."));
    QTest::mouseClick(bar.button("act-note"), Qt::LeftButton);
    const std::shared_ptr<FakeDeskCall> call = desk.change(QStringLiteral("addNote"));
    QVERIFY(call);
    // The store turns busy when the call goes out and stays so until the answer is handled; the
    // buttons follow this flag.
    QVERIFY(desk.store->busy());
    for (const char *key : {"act-route", "act-state", "act-note"}) {
      QVERIFY2(!bar.button(key)->isActive(), key);
    }
    // All three buttons are inactive, but the one that started the change is alone in showing it
    // as busy.
    QVERIFY(bar.button("act-note")->busy());
    QVERIFY(!bar.button("act-route")->busy());

    // The note and its kind stay usable while the note is on its way.
    QVERIFY(bar.note()->isEnabled());
    // Moves the cursor to the end first, so the added words land after the existing text wherever
    // setText left the cursor.
    QTest::keyClick(bar.note()->editor(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(bar.note()->editor(), QStringLiteral(" More."));
    QCOMPARE(bar.note()->text(), QStringLiteral("Checked the amplifier. More."));
    // Switches to the tenant kind after the internal note has been sent, so the confirmation
    // further down can tell the sent kind from the chosen one.
    bar.chooseKind(1);
    QCOMPARE(bar.view->internal(), false);

    call->reply(desk.changed());
    drainEvents();
    QVERIFY(!desk.store->busy());
    for (const char *key : {"act-route", "act-state", "act-note"}) {
      QVERIFY2(bar.button(key)->isActive(), key);
    }
    // The confirmation names the kind that was sent, not the one chosen meanwhile, and the words
    // typed meanwhile stay in the field.
    QCOMPARE(call->request<AddNoteRequest>().internal(), true);
    QCOMPARE(bar.shownMessage(), QStringLiteral("Internal note added."));
    // The field is emptied when its text is still what was sent, as the accepted rows of the next
    // test show. Here it has grown since, so clearing it would lose the new words.
    QCOMPARE(bar.note()->text(), QStringLiteral("Checked the amplifier. More."));
  }

  // In the failure column -1 stands for a refusal by the store before any call, 0 for an accepted
  // note, and any other value is the code of the ApiError that the fake call fails with.
  void addNoteShowsEachOutcome_data() {
    QTest::addColumn<bool>("toTenant");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("failure"); // 0: the service accepts the note
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("warning");
    // What the note field holds afterwards: empty after success, and the typed text with its outer
    // blanks intact after a refusal, so nothing has to be written again.
    QTest::addColumn<QString>("left");

    // The outer blanks tell the two texts apart: the request must carry "Engineer booked for
    // Monday." while a refused note stays in the field untrimmed.
    const QString note = QStringLiteral("  Engineer booked for Monday. ");
    QTest::newRow("internal note") << false << note << 0 << "Internal note added." << false << "";
    QTest::newRow("note to the tenant") << true << note << 0 << "Note sent to the tenant." << false << "";
    // Two blanks, a line break and a blank trim to nothing, so no call may go out and the bar
    // warns at once.
    QTest::newRow("blank note") << false << "  \n " << -1 << desk_texts::writeNoteFirst() << true << "  \n ";
    QTest::newRow("refused by the service")
        << true << note << 3 << "Notes are limited to 4000 characters." << true << note;
    QTest::newRow("refused for lack of rights")
        << false << note << 7 << desk_texts::mayNotChange() << true << note;
  }
  void addNoteShowsEachOutcome() {
    QFETCH(bool, toTenant);
    QFETCH(QString, typed);
    QFETCH(int, failure);
    QFETCH(QString, message);
    QFETCH(bool, warning);
    QFETCH(QString, left);

    ActionFixture desk;
    Bar bar(desk);
    if (toTenant) {
      bar.chooseKind(1);
    }
    bar.note()->setText(typed);
    // Presses the button with Space, so this table also covers the keyboard way of sending; other
    // tests here click it.
    QTest::keyClick(bar.button("act-note"), Qt::Key_Space);
    const std::shared_ptr<FakeDeskCall> call = desk.change(QStringLiteral("addNote"));
    if (failure < 0) {
      QVERIFY(!call); // refused by the store before any call
    } else {
      QVERIFY(call);
      QCOMPARE(call->request<AddNoteRequest>().text(), typed.trimmed().toStdString());
      QCOMPARE(call->request<AddNoteRequest>().internal(), !toTenant);
      if (failure == 0) {
        call->reply(desk.changed());
      } else {
        call->fail(ApiError(failure, message));
      }
    }
    // Waits, because the answer reaches the bar through the event loop.
    QTRY_COMPARE(bar.shownMessage(), message);
    QCOMPARE(bar.banner()->tone(), warning ? MorvelTone::warning : MorvelTone::success);
    QCOMPARE(bar.note()->text(), left);
  }

  // A long refusal wraps in the bar and shows its last line.
  void aLongMessageShowsWhole() {
    ActionFixture desk;
    Bar bar(desk);
    bar.note()->setText(QStringLiteral("Engineer booked for Monday."));
    QTest::keyClick(bar.button("act-note"), Qt::Key_Space);
    const QString reason = longText(QStringLiteral("The note was refused: "));
    desk.change(QStringLiteral("addNote"))->fail(ApiError(3, reason));
    QTRY_COMPARE(bar.shownMessage(), reason);
    // A second wait, because the words can be set before the layout has given the banner the
    // height it needs for all its lines.
    QTRY_VERIFY(showsEveryLine(bar.banner()));
  }

  void theNoteKindChangesPlaceholderAndCaption() {
    ActionFixture desk;
    Bar bar(desk);
    QCOMPARE(bar.kind()->currentIndex(), 0);
    QCOMPARE(bar.note()->placeholder(), QStringLiteral("Internal note (stays at Morvel)"));
    QVERIFY(!bar.captionShown());

    bar.chooseKind(1);
    QCOMPARE(bar.kind()->currentIndex(), 1);
    QCOMPARE(bar.note()->placeholder(), QStringLiteral("Note to the tenant (they will read it)"));
    QVERIFY(bar.captionShown());
    QCOMPARE(byKey<MorvelLabel>(bar.view, QStringLiteral("note-caption"))->text(),
             QStringLiteral("The tenant will see this note, from \"Morvel\"."));

    // Going back matters as much as going there: a caption left behind would promise that the
    // tenant reads an internal note.
    bar.chooseKind(0);
    QCOMPARE(bar.note()->placeholder(), QStringLiteral("Internal note (stays at Morvel)"));
    QVERIFY(!bar.captionShown());
  }

  void sheetOutcomesReachTheBar() {
    ActionFixture desk;
    Bar bar(desk);

    // Routed: the sheet closes and the bar confirms.
    QTest::mouseClick(bar.button("act-route"), Qt::LeftButton);
    RouteSheet *route = desk.shownSheet<RouteSheet>();
    QVERIFY(route);
    // Calls the handler of the second group directly, without opening the menu; the keyboard test
    // below goes through the open menu.
    byKey<MorvelSelect<QString>>(route, QStringLiteral("route-group"))->menuItems()[1].onChosen();
    QTest::mouseClick(byKey<MorvelButton>(route, QStringLiteral("route-submit")), Qt::LeftButton);
    desk.change(QStringLiteral("routeTicket"))->reply(desk.changed());
    QTRY_COMPARE(bar.shownMessage(), QStringLiteral("Routed."));
    QCOMPARE(bar.banner()->tone(), MorvelTone::success);
    QVERIFY(!desk.shownSheet<RouteSheet>());

    // Overtaken by someone else: the sheet closes, the bar warns and the ticket is fetched again.
    QTest::mouseClick(bar.button("act-state"), Qt::LeftButton);
    StateSheet *state = desk.shownSheet<StateSheet>();
    QVERIFY(state);
    // The fixture may have fetched the ticket already, so the count is taken before the change and
    // compared as a difference.
    const std::size_t fetches = desk.api->calls(QStringLiteral("getTicket")).size();
    // Nothing is chosen first: the sheet starts from a state it offers, and saving that one is
    // enough to send a call.
    QTest::mouseClick(byKey<MorvelButton>(state, QStringLiteral("state-submit")), Qt::LeftButton);
    // The service's own words, "version mismatch", must not be shown. For this code the bar uses
    // the desk's text and the sheet closes, whereas an ordinary refusal stays in the sheet.
    desk.change(QStringLiteral("setTicketState"))->fail(ApiError(10, QStringLiteral("version mismatch")));
    QTRY_COMPARE(bar.shownMessage(), desk_texts::changedMeanwhile());
    QCOMPARE(bar.banner()->tone(), MorvelTone::warning);
    QVERIFY(!desk.shownSheet<StateSheet>());
    QCOMPARE(desk.api->calls(QStringLiteral("getTicket")).size(), fetches + 1);
  }

  void closingASheetWithoutAChangeLeavesTheMessage_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("backdrop") << "backdrop";
  }
  // A message from an earlier note is put up first, because an empty bar could not show whether
  // closing a sheet wipes it. Both sheets are then opened and closed in the way the row names.
  void closingASheetWithoutAChangeLeavesTheMessage() {
    QFETCH(QString, how);
    ActionFixture desk;
    Bar bar(desk);
    bar.note()->setText(QStringLiteral("Called the tenant."));
    QTest::mouseClick(bar.button("act-note"), Qt::LeftButton);
    desk.change(QStringLiteral("addNote"))->reply(desk.changed());
    QTRY_COMPARE(bar.shownMessage(), QStringLiteral("Internal note added."));

    for (const char *button : {"act-route", "act-state"}) {
      QTest::mouseClick(bar.button(button), Qt::LeftButton);
      MorvelLayer *layer = desk.window->topLayer();
      QVERIFY(layer);
      // Searches for the base class, so the same loop serves the route sheet and the state sheet.
      TicketSheet *sheet = layer->findChild<TicketSheet *>();
      QVERIFY(sheet);
      if (how == QLatin1String("cancel")) {
        // The sheet's key prefix is the button's without "act-": mid(4) turns "act-route" into
        // "route", which gives "route-cancel".
        QTest::mouseClick(
            byKey<MorvelButton>(sheet, QString::fromLatin1(button).mid(4) + QStringLiteral("-cancel")),
            Qt::LeftButton);
      } else if (how == QLatin1String("escape")) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
      } else {
        // The point lies near the corner of the backdrop, away from the sheet, so the click hits
        // the backdrop itself.
        QTest::mouseClick(layer->backdrop(), Qt::LeftButton, {}, QPoint(5, 5));
      }
      QTRY_VERIFY(desk.window->layers().isEmpty());
      // Gives a late outcome the chance to overwrite the message before it is compared.
      drainEvents();
      QCOMPARE(bar.shownMessage(), QStringLiteral("Internal note added."));
    }
    // Counted after both rounds: closing a sheet in any of these ways must send nothing.
    QCOMPARE(desk.api->calls(QStringLiteral("routeTicket")).size(), 0u);
    QCOMPARE(desk.api->calls(QStringLiteral("setTicketState")).size(), 0u);
  }

  // The detail drops the bar when another ticket is selected or the pane is closed; whatever was
  // in flight then must come back to nothing.
  void aNoteOutcomeAfterTheBarWentIsDropped() {
    ActionFixture desk;
    Bar bar(desk);
    bar.note()->setText(QStringLiteral("Replaced the set-top box."));
    QTest::mouseClick(bar.button("act-note"), Qt::LeftButton);
    const std::shared_ptr<FakeDeskCall> call = desk.change(QStringLiteral("addNote"));
    QVERIFY(call);
    // Deletes the bar while its call is still open, so the answer below arrives when the object
    // that asked for it no longer exists.
    delete bar.view;
    call->reply(desk.changed());
    drainEvents();
    QVERIFY(!desk.store->busy());
    // The store outlives the bar and still takes in the changed ticket; what gets dropped is the
    // message alone.
    QCOMPARE(desk.store->detail()->version(), desk.held.version());
  }

  void aSheetOutcomeAfterTheBarWentIsDropped() {
    ActionFixture desk;
    Bar bar(desk);
    QTest::mouseClick(bar.button("act-state"), Qt::LeftButton);
    StateSheet *sheet = desk.shownSheet<StateSheet>();
    QVERIFY(sheet);
    QTest::mouseClick(byKey<MorvelButton>(sheet, QStringLiteral("state-submit")), Qt::LeftButton);
    const std::shared_ptr<FakeDeskCall> call = desk.change(QStringLiteral("setTicketState"));
    QVERIFY(call);
    // The sheet lives in a layer of the window, not in the bar, so it survives this and waits for
    // its answer.
    delete bar.view;
    call->reply(desk.changed());
    // The sheet still closes with the outcome; no one is left to show it.
    QTRY_VERIFY(desk.window->layers().isEmpty());
    drainEvents();
    QVERIFY(!desk.store->busy());
  }

  void aSheetOutcomeAfterTheWindowWentIsDropped() {
    ActionFixture desk;
    Bar bar(desk);
    QTest::mouseClick(bar.button("act-route"), Qt::LeftButton);
    RouteSheet *sheet = desk.shownSheet<RouteSheet>();
    QVERIFY(sheet);
    byKey<MorvelSelect<QString>>(sheet, QStringLiteral("route-group"))->menuItems()[0].onChosen();
    QTest::mouseClick(byKey<MorvelButton>(sheet, QStringLiteral("route-submit")), Qt::LeftButton);
    const std::shared_ptr<FakeDeskCall> call = desk.change(QStringLiteral("routeTicket"));
    QVERIFY(call);
    desk.window.reset(); // the bar, the sheet and its layer all go at once
    call->reply(desk.changed());
    drainEvents();
    // The store does not go with the window and must finish the change, or it would stay busy and
    // block the next one.
    QVERIFY(!desk.store->busy());
  }

  // In the detail a bar belongs to one shown ticket: replaced in place it keeps its state, and the
  // next ticket starts afresh.
  void inTheDetailEachShownTicketHasItsOwnBar() {
    ActionFixture desk;
    auto *detail = desk.mount(new TicketDetail(desk.store.get(), true));
    QPointer<TicketActions> first = detail->actionBar();
    QVERIFY(first);
    QCOMPARE(first->parentWidget(), detail->actionBarPlace());
    Bar bar(desk);
    // Bar mounts a bar of its own, but this test needs its helpers for the one inside the detail,
    // so view is pointed there.
    bar.view = first;
    bar.chooseKind(1);
    bar.note()->setText(QStringLiteral("We are on it."));
    QTest::mouseClick(bar.button("act-note"), Qt::LeftButton);
    desk.change(QStringLiteral("addNote"))->reply(desk.changed());
    QTRY_COMPARE(bar.shownMessage(), QStringLiteral("Note sent to the tenant."));

    // A colleague's change arrives: the detail is fetched again and replaced in place.
    desk.store->applyTicket(desk.changed());
    drainEvents();
    QCOMPARE(desk.store->detail()->version(), desk.held.version());
    // Comparing the pointers shows that the bar is the same object and was not rebuilt with the
    // refreshed detail; the kind and the message survive for that reason.
    QCOMPARE(detail->actionBar(), first.data());
    QCOMPARE(first->internal(), false);
    QCOMPARE(bar.shownMessage(), QStringLiteral("Note sent to the tenant."));

    // Another ticket: the old bar ends while it loads, the new one starts empty, internal, silent.
    const Ticket other = ticketOf("T2", TICKET_STATE_NEW);
    desk.store->applyTicket(other);
    desk.store->select(QStringLiteral("T2"));
    // The old bar leaves the screen at once and is deleted after the store's notification.
    QVERIFY(first);
    QVERIFY(!first->isVisible());
    QVERIFY(!detail->actionBar());
    // The bar is removed with a deferred delete, which ordinary event processing may leave
    // pending. Sending these events explicitly makes the moment of deletion certain, so the next
    // check does not depend on timing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!first);
    desk.answerDetail(other);
    // The helpers still point at the deleted bar, so view has to be set again once the answer has
    // produced the new one.
    bar.view = detail->actionBar();
    QVERIFY(bar.view);
    QCOMPARE(bar.view->internal(), true);
    QCOMPARE(bar.note()->text(), QString());
    QCOMPARE(bar.shownMessage(), std::nullopt);
  }

  void aSheetResultArrivingAfterTheDetailClosedIsDropped() {
    ActionFixture desk;
    auto *detail = desk.mount(new TicketDetail(desk.store.get(), true));
    QPointer<TicketActions> bar = detail->actionBar();
    QVERIFY(bar);
    // The button is looked up directly here, since a Bar helper would mount a second action bar.
    QTest::mouseClick(bar->findChild<MorvelButton *>(QStringLiteral("act-state")), Qt::LeftButton);
    StateSheet *sheet = desk.shownSheet<StateSheet>();
    QVERIFY(sheet);
    QTest::mouseClick(byKey<MorvelButton>(sheet, QStringLiteral("state-submit")), Qt::LeftButton);
    const std::shared_ptr<FakeDeskCall> call = desk.change(QStringLiteral("setTicketState"));
    QVERIFY(call);

    desk.store->select(std::nullopt); // the pane's close button
    // The sheet acted on a ticket no longer shown: it closes with the bar, the change still on its way.
    QTRY_VERIFY(desk.window->layers().isEmpty());
    QTRY_VERIFY(!bar);
    // The answer comes after both the sheet and the bar are gone, so it must not touch either of
    // them.
    call->reply(desk.changed());
    drainEvents();
    QVERIFY(!desk.store->busy());
    QVERIFY(!detail->actionBar());
    // The change did go through at the service, so the ticket list has to take the new version
    // even though no detail shows the ticket.
    QCOMPARE(desk.store->tickets().find("T1")->version(), desk.held.version());
  }

  // A dispatcher who never touches the mouse: route, resolve with a resolution, a note to the
  // tenant; Tab walks each sheet, a select opens with Space or Down and picks with the arrows and
  // Return, Return presses the primary button.
  void theWholeBarWorksFromTheKeyboard() {
    ActionFixture desk;
    Bar bar(desk);
    // Keys go to the focused widget, and an application without an active window has none; press()
    // and type() would fail without this wait.
    desk.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(desk.window.get()));
    bar.button("act-route")->setFocus(Qt::TabFocusReason);

    press(Qt::Key_Return);
    QVERIFY(desk.shownSheet<RouteSheet>());
    // Opening a sheet leaves the focus ahead of its first field, so one Tab reaches that field.
    press(Qt::Key_Tab);
    QCOMPARE(focusedKey(), QStringLiteral("route-group"));
    press(Qt::Key_Down); // opens the menu
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    // The first Down opened the menu, the next two moved through it, and Return takes the entry
    // they reached, "Core network".
    press(Qt::Key_Return);
    QCOMPARE(byKey<MorvelSelectBase>(desk.window.get(), QStringLiteral("route-group"))->shownText(),
             QStringLiteral("Core network"));
    // The closed menu must hand the focus back to the select, or the next Tab would start from
    // somewhere else.
    QCOMPARE(focusedKey(), QStringLiteral("route-group"));
    press(Qt::Key_Tab);
    QCOMPARE(focusedKey(), QStringLiteral("route-assignee"));
    type(QStringLiteral("jonas"));
    press(Qt::Key_Tab);
    QCOMPARE(focusedKey(), QStringLiteral("route-note"));
    type(QStringLiteral("Core fault."));
    press(Qt::Key_Tab);
    QCOMPARE(focusedKey(), QStringLiteral("route-cancel"));
    press(Qt::Key_Tab);
    QCOMPARE(focusedKey(), QStringLiteral("route-submit"));
    press(Qt::Key_Return);
    const std::shared_ptr<FakeDeskCall> routing = desk.change(QStringLiteral("routeTicket"));
    QVERIFY(routing);
    // The request carries the id of the group, "g-core", not the label "Core network" that the
    // select shows.
    QCOMPARE(routing->request<RouteTicketRequest>().group(), "g-core");
    QCOMPARE(routing->request<RouteTicketRequest>().assignee(), "jonas");
    QCOMPARE(routing->request<RouteTicketRequest>().note(), "Core fault.");
    routing->reply(desk.changed());
    QTRY_COMPARE(bar.shownMessage(), QStringLiteral("Routed."));
    QTRY_COMPARE(focusedKey(), QStringLiteral("act-route")); // back where the sheet was opened

    press(Qt::Key_Tab);
    QCOMPARE(focusedKey(), QStringLiteral("act-state"));
    press(Qt::Key_Space);
    QVERIFY(desk.shownSheet<StateSheet>());
    press(Qt::Key_Tab);
    QCOMPARE(focusedKey(), QStringLiteral("state-select"));
    press(Qt::Key_Space);
    press(Qt::Key_End); // "Not resolved"
    press(Qt::Key_Up);  // "Resolved"
    press(Qt::Key_Return);
    press(Qt::Key_Tab);
    QCOMPARE(focusedKey(), QStringLiteral("state-resolution"));
    type(QStringLiteral("Replaced the splitter."));
    QCOMPARE(byKey<MorvelLabel>(desk.window.get(), QStringLiteral("state-preview"))->text(),
             QStringLiteral("The tenant will see: Replaced the splitter."));
    press(Qt::Key_Tab);
    QCOMPARE(focusedKey(), QStringLiteral("state-note"));
    // The first of these two Tabs stops on Cancel, the second goes on to Save.
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    QCOMPARE(focusedKey(), QStringLiteral("state-submit"));
    press(Qt::Key_Return);
    const std::shared_ptr<FakeDeskCall> closing = desk.change(QStringLiteral("setTicketState"));
    QVERIFY(closing);
    QCOMPARE(closing->request<SetTicketStateRequest>().state(), TICKET_STATE_RESOLVED);
    QCOMPARE(closing->request<SetTicketStateRequest>().resolution(), "Replaced the splitter.");
    closing->reply(desk.changed());
    QTRY_COMPARE(bar.shownMessage(), QStringLiteral("State changed."));
    QTRY_COMPARE(focusedKey(), QStringLiteral("act-state"));

    press(Qt::Key_Tab);
    QCOMPARE(focusedKey(), QStringLiteral("note-text"));
    type(QStringLiteral("Your picture is back."));
    press(Qt::Key_Tab);
    QCOMPARE(focusedKey(), QStringLiteral("note-kind"));
    // The arrow key moves from the internal note to the one for the tenant; the caption proves it
    // before the note is sent.
    press(Qt::Key_Right);
    QVERIFY(bar.captionShown());
    press(Qt::Key_Tab);
    QCOMPARE(focusedKey(), QStringLiteral("act-note"));
    press(Qt::Key_Return);
    const std::shared_ptr<FakeDeskCall> note = desk.change(QStringLiteral("addNote"));
    QVERIFY(note);
    QCOMPARE(note->request<AddNoteRequest>().internal(), false);
    QCOMPARE(note->request<AddNoteRequest>().text(), "Your picture is back.");
    note->reply(desk.changed());
    QTRY_COMPARE(bar.shownMessage(), QStringLiteral("Note sent to the tenant."));

    // Escape leaves a sheet without a word.
    bar.button("act-route")->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    // Moves the focus into a field first, so Escape has to work from inside a control as well.
    press(Qt::Key_Tab);
    press(Qt::Key_Escape);
    QTRY_VERIFY(desk.window->layers().isEmpty());
    QCOMPARE(bar.shownMessage(), QStringLiteral("Note sent to the tenant."));
  }

  void everyControlHasAName() {
    ActionFixture desk;
    Bar bar(desk);
    // With the tenant kind chosen the placeholder changes and the caption appears, yet the field
    // must still be announced as "Note" and the caption must not count as a control.
    bar.chooseKind(1);
    QMap<QString, QString> expected{{"act-route", "Route…"},
                                    {"act-state", "Set state…"},
                                    {"note-text", "Note"},
                                    {"note-kind", "Note kind"},
                                    {"act-note", "Add note"}};
    // Whole maps are compared, so a control that is new, missing or unnamed fails the test along
    // with a wrong name.
    QCOMPARE(spokenNames(bar.view), expected);

    QTest::mouseClick(bar.button("act-route"), Qt::LeftButton);
    expected = {{"route-group", "Group"},
                {"route-assignee", "Person"},
                {"route-note", "Note"},
                {"route-cancel", "Cancel"},
                {"route-submit", "Route"}};
    // Searching from the top layer keeps the bar's own controls, which lie underneath, out of the
    // list.
    QCOMPARE(spokenNames(desk.window->topLayer()), expected);
    QTest::mouseClick(byKey<MorvelButton>(desk.window.get(), QStringLiteral("route-cancel")), Qt::LeftButton);
    QTRY_VERIFY(desk.window->layers().isEmpty());

    // spokenNames skips hidden controls, so the ticket is put into a closing state before the
    // sheet opens; otherwise the resolution field would be absent.
    desk.held.set_state(TICKET_STATE_RESOLVED);
    desk.store->applyTicket(desk.changed());
    drainEvents();
    QTest::mouseClick(bar.button("act-state"), Qt::LeftButton);
    expected = {{"state-select", "State"},
                {"state-resolution", "Resolution"},
                {"state-note", "Note"},
                {"state-cancel", "Cancel"},
                {"state-submit", "Save"}};
    QCOMPARE(spokenNames(desk.window->topLayer()), expected);
  }
};

// The include that follows must stay after the class, because the generated code refers to its
// full definition.
QTEST_MAIN(TicketActionsTest)
#include "ticket_actions_test.moc"
