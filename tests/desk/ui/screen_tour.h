/*
 * Drives the app through its states by scripting the fakes' replies, and hands each state to a
 * callback under a fixed name once its events have run. The four steps of run() each build and
 * drop their own rig and app, so no session, selection or failure carries over from one to the
 * next. TourDesk supplies the fakes' replies and also the list of texts that checks set aside, so
 * a new text in a ticket or group has to reach data() as well. The root given to the callback
 * lives only as long as its step, and a sheet is popped right after its visit, so a visitor must
 * not keep the pointer.
 */
#pragma once

// A tour of every screen and sheet of the app at the smallest window, over the fakes: the start-up
// screens, sign-in (with the code row and a refusal), the inbox, a ticket's detail (tenant and
// automatic, open and resolved), the route and state sheets, the group overview, the notices above
// the desk and the no-role screen. The desk's data is written in Greek, so that any Latin letters
// on a screen are the app's own words; the data itself is listed for the checks to set aside.

#include "desk/state/desk_store.h"
#include "desk/state/format.h"
#include "desk/state/navigation.h"
#include "desk/state/watch_controller.h"
#include "desk/state/workspace.h"
#include "desk/ui/shell/shell.h"
#include "desk/ui/shell/workspace_desk.h"
#include "desk/ui/start/damaged_copy_screen.h"
#include "desk/ui/start/desk_app.h"
#include "desk/ui/start/root.h"
#include "kit/morvel_app.h"
#include "kit/morvel_button.h"
#include "kit/morvel_layer.h"
#include "kit/morvel_text_field.h"
#include "ticket_fixtures.h"
#include "ui_session_rig.h"

#include <QTest>

#include <functional>

namespace norvale::test {

// The smallest window the app allows.
inline constexpr QSize kSmallestWindow{1040, 680};

// The desk of the tour, in Greek.
struct TourDesk {
  // Serves as the signed-in person, T2's assignee and the author of its events, so one entry in
  // data() covers them all. The text is UTF-8 and goes through QString::fromUtf8 wherever Qt takes
  // it.
  static constexpr const char *kPerson = "Δανάη Παπαδοπούλου";
  // The service's words when it cannot be reached.
  static constexpr const char *kNoConnection = "Δεν υπάρχει σύνδεση.";

  // The ground that the three tickets share; tickets() then changes what sets each apart. The
  // tenant's id is built from the ticket's, "δ-T1" for T1, so no two tickets of the tour share a
  // tenant.
  static morvel::care::v1::Ticket ticket(const std::string &id, morvel::care::v1::TicketState state,
                                         const std::string &network) {
    morvel::care::v1::Ticket ticket = makeTicket(id, state, 2);
    ticket.set_tenantid("δ-" + id);
    ticket.set_tenantname(network);
    ticket.set_subject("Η σύνδεση πέφτει κάθε βράδυ μετά τις δέκα και δεν επανέρχεται μόνη της");
    ticket.set_description("Από χθες το βράδυ οι πελάτες μας στο κέντρο δεν έχουν σύνδεση.");
    ticket.set_topic(morvel::care::v1::TICKET_TOPIC_CONNECTION);
    ticket.set_source(morvel::care::v1::TICKET_SOURCE_TENANT);
    ticket.set_openedby("Γιώργος Νικολάου");
    ticket.set_incidentkey("βλάβη-1");
    return ticket;
  }

  static std::vector<morvel::care::v1::Ticket> tickets() {
    using namespace morvel::care::v1;
    // T1 stays new and without a group set here, T2 has a group, an assignee and one internal and
    // one open message, and T3 is resolved. The ids "g1" and "g2" must match those in groups().
    Ticket routed = ticket("T2", TICKET_STATE_IN_PROGRESS, "Δίκτυο Θεσσαλονίκης");
    routed.set_group("g1");
    routed.set_assignee(kPerson);
    TicketEvent *note = routed.add_events();
    note->mutable_at()->set_seconds(1'700'000'600);
    note->set_author(kPerson);
    note->set_text("Ελέγχουμε τον δρομολογητή του κέντρου.");
    note->set_internal(true);
    TicketEvent *told = routed.add_events();
    told->mutable_at()->set_seconds(1'700'000'900);
    told->set_author(kPerson);
    told->set_text("Θα σας ενημερώσουμε μόλις βρούμε την αιτία.");
    Ticket automatic = ticket("T3", TICKET_STATE_RESOLVED, "Δίκτυο Πάτρας");
    automatic.set_source(TICKET_SOURCE_DOCTOR);
    // An automatic ticket has no person who opened it; data() leaves the empty name out.
    automatic.set_openedby("");
    automatic.set_group("g2");
    automatic.set_resolution("Αντικαταστάθηκε η κάρτα δικτύου.");
    automatic.mutable_resolvedat()->set_seconds(1'700'003'000);
    return {ticket("T1", TICKET_STATE_NEW, "Δίκτυο Αθηνών"), routed, automatic};
  }

  static std::vector<morvel::care::v1::Group> groups() {
    return {makeGroup("g1", "Ομάδα πεδίου"), makeGroup("g2", "Κεντρικό δίκτυο")};
  }

  // Every text of the data as the screens may show it, dates and roles included.
  static QStringList data() {
    // The role names are listed because desk() puts them into the session as data: they are Latin
    // letters that no translator touches.
    QStringList texts{QString::fromUtf8(kPerson), QString::fromUtf8(kNoConnection),
                      QStringLiteral("dispatcher"), QStringLiteral("viewer")};
    for (const auto &group : groups())
      texts << QString::fromStdString(group.name());
    for (const auto &ticket : tickets()) {
      for (const std::string &field : {ticket.tenantname(), ticket.subject(), ticket.description(),
                                       ticket.openedby(), ticket.resolution(), ticket.incidentkey()})
        if (!field.empty())
          texts << QString::fromStdString(field);
      for (const auto &time : {ticket.openedat(), ticket.updatedat(), ticket.resolvedat()})
        texts << dateTimeText(time);
      for (const auto &event : ticket.events())
        texts << QString::fromStdString(event.text()) << dateTimeText(event.at());
    }
    // An empty entry would ruin the walk's check: replacing an empty string puts a space around
    // every character, so "Sign" would become single letters and no longer count as two Latin
    // letters in a row.
    texts.removeAll(QString());
    return texts;
  }
};

// Calls `visit` with a name and the root to check for every screen and sheet of the tour, each
// shown at the smallest window.
class ScreenTour {
public:
  using Visit = std::function<void(const QString &name, QWidget *root)>;

  explicit ScreenTour(Visit visit) : visit_(std::move(visit)) {}

  void run() {
    startUp();
    signIn();
    desk();
    deskNotices();
  }

private:
  // Settles first, so that the visitor measures the screen after the last action has taken effect.
  // The callback must not be empty, as calling an empty std::function throws.
  void look(const QString &name, QWidget *root) {
    settle();
    visit_(name, root);
  }

  // The app works on the rig's controller, so callers declare the rig before the app: locals are
  // destroyed in reverse order and the app goes first.
  static std::unique_ptr<DeskApp> startApp(SessionRig &rig) {
    auto app = std::make_unique<DeskApp>(rig.controller());
    app->resize(kSmallestWindow);
    app->show();
    settle();
    return app;
  }

  void startUp() {
    MorvelApp damaged(new DamagedCopyScreen);
    damaged.resize(kSmallestWindow);
    damaged.show();
    look(QStringLiteral("damaged copy"), &damaged);

    SessionRig rig;
    // Both the saved person and the failing answer must be in place before the app starts;
    // signIn() starts without them and meets the sign-in screen instead.
    rig.save(QString::fromUtf8(TourDesk::kPerson));
    rig.desk->answer = ApiError(14, QString::fromUtf8(TourDesk::kNoConnection));
    auto app = startApp(rig);
    look(QStringLiteral("unreachable"), app.get());
  }

  void signIn() {
    SessionRig rig;
    auto app = startApp(rig);
    look(QStringLiteral("sign-in"), app.get());

    // The service asks for the second factor: the code row and the words that say so.
    rig.identity->answers.push_back(ScriptedIdentity::secondFactorRequired());
    byKey<MorvelTextField>(app.get(), QStringLiteral("login-user"))
        ->setText(QString::fromUtf8(TourDesk::kPerson));
    byKey<MorvelTextField>(app.get(), QStringLiteral("login-password"))->setText(QStringLiteral("κωδικός"));
    byKey<MorvelButton>(app.get(), QStringLiteral("login-submit"))->press();
    settle();
    look(QStringLiteral("sign-in with code"), app.get());
  }

  struct SignedIn {
    // Declared before the app, so that it is destroyed after it.
    SessionRig rig;
    std::unique_ptr<DeskApp> app;

    explicit SignedIn(morvel::care::v1::DeskSession session) {
      rig.desk->answer = std::move(session);
      app = std::make_unique<DeskApp>(rig.controller());
      app->resize(kSmallestWindow);
      app->show();
      settle();
      auto signedIn =
          collect(app->session()->signIn(QString::fromUtf8(TourDesk::kPerson), QStringLiteral("pw"), {}));
      settle();
      // A failed sign-in ends the whole test program, since every later visit would look at the
      // wrong screen.
      if (!*signedIn || app->root()->screen() != Root::Screen::shell)
        qFatal("the desk did not open");
    }
    FakeDeskApi &api() const { return *rig.desk->lastApi(); }
    WorkspaceDesk *body() const { return qobject_cast<Shell *>(app->root()->current())->body(); }
    DeskStore *store() const { return app->session()->workspace()->store(); }

    // The calls come one after another: the resync leads to listGroups, and listTickets is looked
    // up only once the groups are answered. Each settle lets the next call be made before
    // pending() looks for it.
    void goLive() {
      api().lastWatch()->pushResync();
      settle();
      api().pending(QStringLiteral("listGroups"))->reply(TourDesk::groups());
      settle();
      morvel::care::v1::DeskListTicketsResponse page;
      for (const auto &ticket : TourDesk::tickets())
        *page.add_tickets() = ticket;
      // Far more than the three tickets sent, so a screen that shows the total has four digits to
      // fit.
      page.set_total(1250);
      api().pending(QStringLiteral("listTickets"))->reply(page);
      settle();
    }

    void open(const morvel::care::v1::Ticket &ticket) {
      auto selected = collect(store()->select(QString::fromStdString(ticket.id())));
      settle();
      // When selecting leaves no getTicket call waiting, there is nothing to answer and the
      // selection stands as it is.
      if (auto call = api().pending(QStringLiteral("getTicket")))
        call->reply(ticket);
      settle();
    }
  };

  // Visits are named by state and role, such as "detail of T3 (viewer)" or "act-route sheet of
  // T1". Tests look for these exact names to prove that the tour got there, so renaming one means
  // changing them too.
  void desk() {
    for (const bool canChange : {true, false}) {
      const QString who = canChange ? QStringLiteral("dispatcher") : QStringLiteral("viewer");
      SignedIn desk(deskSession(QString::fromUtf8(TourDesk::kPerson), {who}, canChange));
      look(QStringLiteral("inbox connecting (%1)").arg(who), desk.app.get());
      desk.goLive();
      look(QStringLiteral("inbox (%1)").arg(who), desk.app.get());
      for (const auto &ticket : TourDesk::tickets()) {
        desk.open(ticket);
        look(QStringLiteral("detail of %1 (%2)").arg(QString::fromStdString(ticket.id()), who),
             desk.app.get());
        if (!canChange)
          continue;
        for (const QString &action : {QStringLiteral("act-route"), QStringLiteral("act-state")}) {
          auto *button = byKey<MorvelButton>(desk.app.get(), action);
          // Not every ticket need offer both actions; one that is missing or inactive is passed
          // over without a visit.
          if (!button || !button->isActive())
            continue;
          button->press();
          settle();
          MorvelLayer *sheet = desk.app->frame()->topLayer();
          if (!sheet) {
            // Only a warning: the tour goes on, and the gap shows as a visit name that never
            // comes.
            qWarning("no sheet for %s", qPrintable(action));
            continue;
          }
          // The root is the sheet, not the app, so the walk reads the sheet's own texts and does
          // not compare them with those of the desk behind it.
          look(QStringLiteral("%1 sheet of %2").arg(action, QString::fromStdString(ticket.id())), sheet);
          // Closed before the next action, so that topLayer() cannot return this sheet again.
          desk.app->frame()->pop();
          settle();
        }
      }
      // Comes after the tickets, because it leaves the inbox and nothing in this loop goes back.
      desk.app->navigation()->go(Section::groups);
      look(QStringLiteral("groups (%1)").arg(who), desk.app.get());
    }
  }

  void deskNotices() {
    {
      SignedIn desk(deskSession(QString::fromUtf8(TourDesk::kPerson)));
      // The desk is loaded before the watch fails, so the notice is seen above real rows; the next
      // two blocks fail before any ticket has arrived.
      desk.goLive();
      desk.api().lastWatch()->fail(ApiError(14, QString::fromUtf8(TourDesk::kNoConnection)));
      look(QStringLiteral("live updates paused"), desk.app.get());
    }
    {
      SignedIn desk(deskSession(QString::fromUtf8(TourDesk::kPerson)));
      desk.api().lastWatch()->pushResync();
      settle();
      desk.api()
          .pending(QStringLiteral("listGroups"))
          ->fail(ApiError(14, QString::fromUtf8(TourDesk::kNoConnection)));
      look(QStringLiteral("first load failed"), desk.app.get());
    }
    {
      SignedIn desk(deskSession(QString::fromUtf8(TourDesk::kPerson)));
      desk.api().lastWatch()->pushResync();
      settle();
      // The same failing call as in the block before; only the code differs, 7 instead of 14, and
      // that alone leads to the no-role screen rather than the failed first load.
      desk.api()
          .pending(QStringLiteral("listGroups"))
          ->fail(ApiError(7, QString::fromUtf8(TourDesk::kNoConnection)));
      look(QStringLiteral("no role"), desk.app.get());
    }
  }

  Visit visit_;
};

} // namespace norvale::test
