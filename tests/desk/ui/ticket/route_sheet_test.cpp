// The route sheet sends the routing of the selected ticket: it must start from the ticket's group
// and person, list every group by a readable name, and close only when the change went through or
// was overtaken; any other refusal keeps what the dispatcher typed.
#include "action_fixture.h"

#include "desk/state/desk_texts.h"
#include "desk/ui/ticket/route_sheet.h"
#include "kit/morvel_banner.h"
#include "kit/morvel_button.h"
#include "kit/morvel_label.h"
#include "kit/morvel_select.h"
#include "kit/morvel_text_field.h"
#include "kit/morvel_timing.h"
#include "label_lines.h"
#include "long_text.h"

#include <QTest>

using namespace norvale;
using namespace norvale::test;
using namespace morvel::care::v1;

namespace {

// Opens the route sheet on a fixture and reaches into it by object name. The order of the two data
// members matters: closed is initialised first and presents the sheet, and sheet then picks up the
// one that is showing.
struct Route {
  explicit Route(ActionFixture &fixture)
      : closed(fixture.present<RouteSheet>()), sheet(fixture.shownSheet<RouteSheet>()) {}

  MorvelSelect<QString> *group() const {
    return byKey<MorvelSelect<QString>>(sheet, QStringLiteral("route-group"));
  }
  MorvelTextField *field(const char *key) const {
    return byKey<MorvelTextField>(sheet, QString::fromLatin1(key));
  }
  MorvelButton *button(const char *key) const { return byKey<MorvelButton>(sheet, QString::fromLatin1(key)); }
  // The error on show, or nothing while the banner is hidden. isVisibleTo() asks about the banner
  // relative to the sheet, so the answer does not depend on whether the window itself is on
  // screen.
  std::optional<QString> shownError() const {
    auto *banner = byKey<MorvelBanner>(sheet, QStringLiteral("route-error"));
    return banner->isVisibleTo(sheet) ? std::optional<QString>(banner->message()) : std::nullopt;
  }
  QString title() const { return byKey<MorvelLabel>(sheet, QStringLiteral("sheet-title"))->text(); }
  // Runs the menu entry's own callback without opening the menu. The index follows the menu's
  // order and has to be within it.
  void choose(int option) const { group()->menuItems()[option].onChosen(); }

  // The outer optional is empty as long as the sheet is open. The inner one is empty when the
  // sheet was closed without an outcome, as by Escape.
  std::shared_ptr<std::optional<std::optional<ActionOutcome>>> closed;
  // Turns null when the sheet is deleted, which is how the tests see that it is really gone.
  QPointer<RouteSheet> sheet;
};

} // namespace

class RouteSheetTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Runs once before the first test. Without animations, opening and closing a sheet need not be
  // waited out.
  void initTestCase() { MorvelTiming::current().animations = false; }

  void startsFromTheTicketsGroupAndPerson() {
    // The ticket's group is second in the list, so a sheet that simply took the first group would
    // fail. The third group has an empty name, to bring out its id.
    ActionFixture desk(ticketOf("T7", TICKET_STATE_ACKNOWLEDGED, "g-core", "mira"),
                       {makeGroup("g-field", "Field service"), makeGroup("g-core", "Core network"),
                        makeGroup("g-night", "")});
    Route route(desk);
    QVERIFY(route.sheet);
    QCOMPARE(route.title(), QStringLiteral("Route ticket T7"));
    QCOMPARE(byKey<MorvelLabel>(route.sheet, QStringLiteral("sheet-subtitle"))->text(),
             QStringLiteral("A new ticket becomes Acknowledged."));
    QCOMPARE(route.group()->shownText(), QStringLiteral("Core network"));
    QCOMPARE(route.field("route-assignee")->text(), QStringLiteral("mira"));
    QCOMPARE(route.field("route-note")->text(), QString());

    // Every group in the store's order, one without a name under its id, the current one checked.
    const QList<MorvelMenuItem> items = route.group()->menuItems();
    QCOMPARE(items.size(), 3);
    QCOMPARE(items[0].label, QStringLiteral("Field service"));
    QCOMPARE(items[1].label, QStringLiteral("Core network"));
    QCOMPARE(items[2].label, QStringLiteral("g-night"));
    QVERIFY(!items[0].icon && items[1].icon && !items[2].icon);
  }

  void routingWithoutAGroupIsRefusedInTheSheet() {
    ActionFixture desk; // the ticket is not routed yet
    Route route(desk);
    QCOMPARE(route.group()->shownText(), QStringLiteral("Choose a group"));
    route.field("route-note")->setText(QStringLiteral("Needs a field visit."));
    // The note is typed before the submit, so that the test can show it outlives the refusal.
    QTest::mouseClick(route.button("route-submit"), Qt::LeftButton);
    QTRY_COMPARE(route.shownError(), desk_texts::chooseGroup());
    QVERIFY(route.sheet && route.sheet->isVisible());
    // The outer optional is still empty, so nobody has been told that the sheet closed.
    QVERIFY(!*route.closed);
    QCOMPARE(route.field("route-note")->text(), QStringLiteral("Needs a field visit."));
    // The sheet refuses by itself: no request goes to the desk when the group is missing.
    QCOMPARE(desk.api->calls(QStringLiteral("routeTicket")).size(), 0u);

    // The error stays when a group is chosen, until the next submit.
    route.choose(0);
    QCOMPARE(route.shownError(), desk_texts::chooseGroup());
  }

  void aRoutingThatWentThroughClosesTheSheet() {
    ActionFixture desk;
    Route route(desk);
    route.choose(1);
    QCOMPARE(route.group()->shownText(), QStringLiteral("Core network"));
    // The blanks are there to be trimmed: the request below carries "jonas".
    route.field("route-assignee")->setText(QStringLiteral("  jonas "));
    route.field("route-note")->setText(QStringLiteral("Core fault, not the tenant's line."));
    QTest::mouseClick(route.button("route-submit"), Qt::LeftButton);

    // The call is held unanswered until the test replies, which leaves time to look at the sheet
    // while it is sending.
    const std::shared_ptr<FakeDeskCall> call = desk.change(QStringLiteral("routeTicket"));
    QVERIFY(call);
    const auto &sent = call->request<RouteTicketRequest>();
    QCOMPARE(sent.id(), "T1");
    QCOMPARE(sent.group(), "g-core");
    QCOMPARE(sent.assignee(), "jonas");
    QCOMPARE(sent.note(), "Core fault, not the tenant's line.");
    // The request names the version of the ticket the dispatcher was looking at, taken from the
    // ticket the fixture holds.
    QCOMPARE(sent.expectedversion(), desk.held.version());
    // While it is on its way neither button reacts.
    QVERIFY(route.sheet->isSending());
    QVERIFY(!route.button("route-submit")->isActive());
    QVERIFY(route.button("route-submit")->busy());
    QVERIFY(!route.button("route-cancel")->isActive());

    call->reply(desk.changed());
    QTRY_VERIFY(route.closed->has_value());
    QCOMPARE(**route.closed, (ActionOutcome{true, std::nullopt, false}));
    // The outcome is reported before the sheet is deleted, so its disappearance is waited for
    // separately.
    QTRY_VERIFY(!route.sheet);
  }

  void aRefusalKeepsTheSheetOpenWithEverythingTyped() {
    ActionFixture desk;
    Route route(desk);
    route.choose(0);
    route.field("route-assignee")->setText(QStringLiteral("nobody-here"));
    QTest::mouseClick(route.button("route-submit"), Qt::LeftButton);
    // Fails the call in flight. The sheet has to show the desk's own words and give both buttons
    // back, so that the person can be corrected and sent again.
    desk.change(QStringLiteral("routeTicket"))
        ->fail(ApiError(5, QStringLiteral("No such person: nobody-here.")));
    QTRY_COMPARE(route.shownError(), QStringLiteral("No such person: nobody-here."));
    QCOMPARE(byKey<MorvelBanner>(route.sheet, QStringLiteral("route-error"))->tone(), MorvelTone::danger);
    QVERIFY(!*route.closed);
    QCOMPARE(route.field("route-assignee")->text(), QStringLiteral("nobody-here"));
    QCOMPARE(route.group()->shownText(), QStringLiteral("Field service"));
    QVERIFY(route.button("route-submit")->isActive());
    QVERIFY(route.button("route-cancel")->isActive());

    // Return in the person field sends again, as a dialog's default button does; the old error goes
    // while it waits.
    QTest::keyClick(route.field("route-assignee")->editor(), Qt::Key_Return);
    // A second call in flight proves that Return submitted the sheet, with no click on the button.
    QVERIFY(desk.change(QStringLiteral("routeTicket")));
    QCOMPARE(route.shownError(), std::nullopt);
  }

  void aLongRefusalShowsWholeInTheSheet() {
    ActionFixture desk;
    Route route(desk);
    // A group has to be chosen first, or the sheet would refuse by itself and the desk's long
    // reason would never arrive.
    route.choose(0);
    QTest::mouseClick(route.button("route-submit"), Qt::LeftButton);
    const QString reason = longText(QStringLiteral("The group cannot take it: "));
    desk.change(QStringLiteral("routeTicket"))->fail(ApiError(5, reason));
    QTRY_COMPARE(route.shownError(), reason);
    QTRY_VERIFY(showsEveryLine(byKey<MorvelBanner>(route.sheet, QStringLiteral("route-error"))));
  }

  // Escape closes the sheet even while the cancel button is inactive. The answer that comes later
  // must find no sheet to write to, yet still free the store for the next change.
  void aSheetClosedWhileItsRoutingIsInFlightIsLeftAlone() {
    ActionFixture desk;
    Route route(desk);
    route.choose(0);
    QTest::mouseClick(route.button("route-submit"), Qt::LeftButton);
    // Holding the call keeps it alive after the sheet is gone, so it can still be answered.
    const std::shared_ptr<FakeDeskCall> call = desk.change(QStringLiteral("routeTicket"));
    QTest::keyClick(desk.window->topLayer(), Qt::Key_Escape);
    QTRY_VERIFY(!route.sheet);
    // The outer optional now has a value and the inner one is empty: closed, but with no outcome
    // to report.
    QCOMPARE(**route.closed, std::nullopt);
    call->fail(ApiError(14, QStringLiteral("Cannot reach the server.")));
    // Lets the late failure run through before the checks. Otherwise they would look at the state
    // before its arrival.
    drainEvents();
    QVERIFY(!desk.store->busy());
    QVERIFY(desk.window->layers().isEmpty());
  }

  // Group names and ticket ids come from the desk: the sheet cleans them as the inbox does, so
  // none can break a line or turn the reading direction around what is shown.
  void outsideTextIsShownAsTheInboxShowsIt() {
    // U+202E reverses the reading direction and is dropped, so the id reads "T9fdp". The line
    // break in the first group's name becomes a blank. The second group has no name, so its id is
    // shown, and that is cleaned as well.
    ActionFixture desk(ticketOf("T9\u202Efdp", TICKET_STATE_NEW),
                       {makeGroup("g-field", "Field\nservice \u202Eten"), makeGroup("g-\x1b", "")});
    Route route(desk);
    QVERIFY(route.sheet);
    QCOMPARE(route.title(), QStringLiteral("Route ticket T9fdp"));
    const QList<MorvelMenuItem> items = route.group()->menuItems();
    QCOMPARE(items.size(), 2);
    QCOMPARE(items[0].label, QStringLiteral("Field service ten"));
    // The escape character is not dropped but replaced by its visible symbol, U+241B, so an id
    // made of odd characters can still be told apart.
    QCOMPARE(items[1].label, QString::fromUtf16(u"g-\u241b"));
  }

  // The title is read from the store's selection and not copied when the sheet opens. With the
  // selection cleared the sheet stays, and the title ends after the blank with no id.
  void theTitleFollowsTheStore() {
    ActionFixture desk;
    Route route(desk);
    QCOMPARE(route.title(), QStringLiteral("Route ticket T1"));
    await(desk.store->select(std::nullopt));
    QCOMPARE(route.title(), QStringLiteral("Route ticket "));
  }
};

QTEST_MAIN(RouteSheetTest)
#include "route_sheet_test.moc"
