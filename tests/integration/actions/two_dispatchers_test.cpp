// Two dispatchers at two desks, each with a workspace over its own real desk API against one
// norvale-deskd over TLS, working through the action bar and its sheets as a user would. What must
// hold: a change at one desk reaches the other live; two changes from the same version never both
// land (the loser is told and shown the fresh ticket); and the server's timeline records each
// accepted change exactly once.
#include "calls_settled.h"
#include "desk/api/desk_user.h"
#include "desk/api/grpc_desk_api.h"
#include "desk/state/desk_store.h"
#include "desk/state/desk_texts.h"
#include "desk/state/watch_controller.h"
#include "desk/state/workspace.h"
#include "desk/ui/ticket/route_sheet.h"
#include "desk/ui/ticket/state_sheet.h"
#include "desk/ui/ticket/ticket_actions.h"
#include "deskd_fixture.h"
#include "kit/morvel_app.h"
#include "kit/morvel_banner.h"
#include "kit/morvel_button.h"
#include "kit/morvel_layer.h"
#include "kit/morvel_select.h"
#include "kit/morvel_text_field.h"
#include "kit/morvel_timing.h"
#include "patience.h"
#include "task_helpers.h"

#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace norvale;
using namespace norvale::test;
using namespace morvel::care::v1;

namespace {

// One signed-in dispatcher: a workspace over a real desk API and a window with the action bar of
// the selected ticket.
struct Desk {
  std::unique_ptr<Workspace> workspace;
  std::unique_ptr<MorvelApp> window;
  QPointer<TicketActions> bar;

  DeskStore *store() const { return workspace->store(); }
  MorvelButton *button(const char *key) const {
    return bar->findChild<MorvelButton *>(QString::fromLatin1(key));
  }
  MorvelLayer *sheetLayer() const {
    MorvelLayer *top = window->topLayer();
    return top && !top->isClosing() ? top : nullptr;
  }
  std::optional<QString> message() const {
    auto *banner = bar->findChild<MorvelBanner *>(QStringLiteral("action-message"));
    return banner->isVisibleTo(bar) ? std::optional<QString>(banner->message()) : std::nullopt;
  }
  bool warned() const { return bar->messageIsWarning(); }
};

int eventsWithText(const Ticket &ticket, const std::string &text) {
  int count = 0;
  for (const TicketEvent &event : ticket.events()) {
    count += event.text().find(text) != std::string::npos ? 1 : 0;
  }
  return count;
}

} // namespace

class TwoDispatchersTest : public QObject {
  Q_OBJECT

  DeskdFixture deskd;

  Endpoint deskEndpoint() const {
    return Endpoint{deskd.host(), deskd.deskPort(), QStringLiteral("desk.norvale.test"), false};
  }

  // Opens the account's desk with a session of its own (the sign-in is not the subject here, so no
  // code is spent); the test waits for it to be loaded and live.
  std::unique_ptr<Desk> open(const DeskdAccount &account) {
    const QString token = deskd.tokens(account.username, 1).value(0);
    if (token.isEmpty()) {
      qWarning("no session for %s: %s", qPrintable(account.username), qPrintable(deskd.error()));
      return nullptr;
    }
    auto api = std::make_shared<GrpcDeskApi>(deskd.caCertificate(), deskEndpoint(), [] {});
    api->setToken(token);
    const DeskUser user = DeskUser::fromSession(await(api->getDeskSession()), account.username);
    auto desk = std::make_unique<Desk>();
    desk->workspace = std::make_unique<Workspace>(api, user, [] {});
    desk->workspace->start();
    auto *home = new QWidget;
    new QVBoxLayout(home);
    desk->window = std::make_unique<MorvelApp>(home);
    desk->window->resize(900, 700);
    desk->window->show();
    return desk;
  }

  void showBar(Desk &desk) {
    desk.bar = new TicketActions(desk.store());
    desk.window->home()->layout()->addWidget(desk.bar);
    desk.bar->show();
  }

private Q_SLOTS:
  void initTestCase() {
    MorvelTiming::current().animations = false;
    QVERIFY2(deskd.start(), qPrintable(deskd.error()));
  }
  void cleanup() {
    QVERIFY(test::callsSettled());
    QVERIFY2(deskd.stillServing(), qPrintable(deskd.error()));
  }
  void cleanupTestCase() { QVERIFY2(deskd.stop(), qPrintable(deskd.error())); }

  void aRoutingReachesTheOtherDeskAndOnlyOneOfTwoRacingChangesLands() {
    QList<DeskdAccount> dispatchers;
    for (const DeskdAccount &account : deskd.accounts()) {
      if (account.kind == QLatin1String("dispatcher")) {
        dispatchers << account;
      }
    }
    QVERIFY2(dispatchers.size() >= 2, "the demo desk needs two dispatchers");
    std::unique_ptr<Desk> dana = open(dispatchers[0]);
    std::unique_ptr<Desk> lee = open(dispatchers[1]);
    QVERIFY(dana && lee);
    QTRY_VERIFY_WITH_TIMEOUT(dana->store()->loaded() && lee->store()->loaded(), kPatienceMs);
    // Live on both sides before anyone acts, so that Lee's desk learns of Dana's change from the watch.
    QTRY_VERIFY_WITH_TIMEOUT(dana->workspace->watcher()->status() == WatchStatus::live &&
                                 lee->workspace->watcher()->status() == WatchStatus::live,
                             kPatienceMs);

    // A new ticket that nobody has routed yet, if the demo desk has one.
    const std::vector<TicketPtr> inbox = dana->store()->visible();
    QVERIFY(!inbox.empty());
    std::optional<Ticket> picked = *inbox.front();
    for (const TicketPtr &ticket : inbox) {
      if (ticket->state() == TICKET_STATE_NEW && ticket->group().empty()) {
        picked = *ticket;
        break;
      }
    }
    QVERIFY(picked);
    const QString id = QString::fromStdString(picked->id());
    const std::vector<Group> &groups = dana->store()->groups();
    int target = 0;
    while (target < int(groups.size()) && groups[std::size_t(target)].id() == picked->group()) {
      ++target;
    }
    QVERIFY(target < int(groups.size()));
    const std::string targetGroup = groups[std::size_t(target)].id();

    await(dana->store()->select(id));
    await(lee->store()->select(id));
    QVERIFY(dana->store()->detail() && lee->store()->detail());
    const int eventsBefore = dana->store()->detail()->events_size();
    showBar(*dana);
    showBar(*lee);

    // Dana routes it through the route sheet.
    QTest::mouseClick(dana->button("act-route"), Qt::LeftButton);
    QVERIFY(dana->sheetLayer());
    auto *route = dana->sheetLayer()->findChild<RouteSheet *>();
    QVERIFY(route);
    route->findChild<MorvelSelect<QString> *>(QStringLiteral("route-group"))->menuItems()[target].onChosen();
    route->findChild<MorvelTextField *>(QStringLiteral("route-note"))->setText(QStringLiteral("e2e-route"));
    QTest::mouseClick(route->findChild<MorvelButton *>(QStringLiteral("route-submit")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(dana->message(), QStringLiteral("Routed."), kPatienceMs);
    QVERIFY(!dana->sheetLayer());
    QCOMPARE(dana->store()->detail()->group(), targetGroup);

    // Lee's desk sees it without asking: the watch pushes it and the open detail is fetched again.
    QTRY_VERIFY_WITH_TIMEOUT(lee->store()->detail() && lee->store()->detail()->group() == targetGroup,
                             kPatienceMs);
    const std::int64_t routedVersion = dana->store()->detail()->version();
    QCOMPARE(lee->store()->detail()->version(), routedVersion);
    QCOMPARE(lee->store()->tickets().find(picked->id())->group(), targetGroup);

    // Both now change the ticket from the same version, in the same turn of the event loop: Dana adds
    // a note, Lee sets a state through the state sheet.
    dana->bar->findChild<MorvelTextField *>(QStringLiteral("note-text"))
        ->setText(QStringLiteral("e2e-dana-note"));
    QTest::mouseClick(lee->button("act-state"), Qt::LeftButton);
    auto *state = lee->sheetLayer()->findChild<StateSheet *>();
    QVERIFY(state);
    for (const MorvelMenuItem &item :
         state->findChild<MorvelSelect<TicketState> *>(QStringLiteral("state-select"))->menuItems()) {
      if (item.label == QLatin1String("Waiting for tenant")) {
        item.onChosen();
      }
    }
    state->findChild<MorvelTextField *>(QStringLiteral("state-note"))
        ->setText(QStringLiteral("e2e-lee-state"));
    QTest::mouseClick(dana->button("act-note"), Qt::LeftButton);
    QTest::mouseClick(state->findChild<MorvelButton *>(QStringLiteral("state-submit")), Qt::LeftButton);
    QVERIFY(dana->store()->busy() && lee->store()->busy());

    QTRY_VERIFY_WITH_TIMEOUT(dana->message() && lee->message(), kPatienceMs);
    QVERIFY(!lee->sheetLayer()); // closed on success and on an overtaken change alike
    QCOMPARE(int(dana->warned()) + int(lee->warned()), 1);
    Desk &winner = dana->warned() ? *lee : *dana;
    Desk &loser = dana->warned() ? *dana : *lee;
    QCOMPARE(winner.message(), &winner == dana.get() ? QStringLiteral("Internal note added.")
                                                     : QStringLiteral("State changed."));
    QCOMPARE(loser.message(), desk_texts::changedMeanwhile());

    // The loser is shown the fresh ticket, with the winner's change in it.
    const std::int64_t wonVersion = winner.store()->detail()->version();
    QVERIFY(wonVersion > routedVersion);
    QTRY_VERIFY_WITH_TIMEOUT(loser.store()->detail() && loser.store()->detail()->version() == wonVersion,
                             kPatienceMs);
    const std::string wonText = &winner == dana.get() ? "e2e-dana-note" : "e2e-lee-state";
    QCOMPARE(eventsWithText(*loser.store()->detail(), wonText), 1);
    if (&loser == dana.get()) {
      // A note that did not land is still there to send again.
      QCOMPARE(dana->bar->findChild<MorvelTextField *>(QStringLiteral("note-text"))->text(),
               QStringLiteral("e2e-dana-note"));
    }

    // The server's own record: the routing and the winning change once each, nothing else.
    const Ticket stored = await(dana->workspace->api()->getTicket(id));
    QCOMPARE(stored.version(), wonVersion);
    QCOMPARE(stored.events_size(), eventsBefore + 2);
    QCOMPARE(eventsWithText(stored, "e2e-route"), 1);
    QCOMPARE(eventsWithText(stored, "e2e-dana-note") + eventsWithText(stored, "e2e-lee-state"), 1);
    QCOMPARE(eventsWithText(stored, wonText), 1);

    dana->window.reset();
    lee->window.reset();
    await(dana->workspace->dispose());
    await(lee->workspace->dispose());
  }
};

QTEST_MAIN(TwoDispatchersTest)
#include "two_dispatchers_test.moc"
