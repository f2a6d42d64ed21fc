// The palette asks the desk service for tickets as the user types. Each keystroke gives up the
// search before it (its call is cancelled), and an answer that arrives after a newer keystroke is
// never shown, in whatever order the answers come.
#include "desk/state/palette_ticket_search.h"
#include "event_loop.h"
#include "fake_desk_api.h"
#include "ticket_fixtures.h"

#include <QSignalSpy>
#include <QTest>

using namespace norvale;
using namespace morvel::care::v1;
using test::drainEvents;

namespace {

// The fake desk, also keeping the cancel handle of each list call.
class CancellingDeskApi : public test::FakeDeskApi {
public:
  std::vector<std::shared_ptr<CallCancel>> cancels;

  QCoro::Task<DeskListTicketsResponse> listTickets(DeskListTicketsRequest request,
                                                   std::shared_ptr<CallCancel> cancel) override {
    cancels.push_back(cancel);
    return test::FakeDeskApi::listTickets(std::move(request));
  }
  using test::FakeDeskApi::listTickets;
};

DeskListTicketsResponse answer(std::initializer_list<const char *> ids) {
  DeskListTicketsResponse response;
  for (const char *id : ids) {
    *response.add_tickets() = test::makeTicket(id);
  }
  response.set_total(int(ids.size()));
  return response;
}

QStringList ids(const std::vector<TicketPtr> &tickets) {
  QStringList out;
  for (const TicketPtr &ticket : tickets) {
    out << QString::fromStdString(ticket->id());
  }
  return out;
}

} // namespace

class PaletteTicketSearchTest : public QObject {
  Q_OBJECT

  std::shared_ptr<CancellingDeskApi> api;

private Q_SLOTS:
  void init() { api = std::make_shared<CancellingDeskApi>(); }
  void cleanup() {
    drainEvents();
    test::cancelAllPending();
  }

  void typingCancelsTheSearchBeforeAndOnlyTheNewestAnswerIsShown_data() {
    QTest::addColumn<QList<int>>("answerOrder"); // which of the three calls answers when
    QTest::newRow("answers in order") << QList<int>{0, 1, 2};
    QTest::newRow("the newest first, older ones late") << QList<int>{2, 1, 0};
    QTest::newRow("the oldest last") << QList<int>{1, 2, 0};
  }

  void typingCancelsTheSearchBeforeAndOnlyTheNewestAnswerIsShown() {
    QFETCH(QList<int>, answerOrder);
    PaletteTicketSearch search(api);
    for (const char *typed : {"T1", "T10", " T104 "}) {
      search.search(QString::fromLatin1(typed));
      drainEvents();
    }
    const auto calls = api->calls(QStringLiteral("listTickets"));
    QCOMPARE(calls.size(), size_t(3));
    QCOMPARE(calls[2]->request<DeskListTicketsRequest>().query(), std::string("T104")); // trimmed
    QCOMPARE(calls[2]->request<DeskListTicketsRequest>().limit(), PaletteTicketSearch::kLimit);
    QVERIFY(api->cancels[0]->cancelled() && api->cancels[1]->cancelled());
    QVERIFY(!api->cancels[2]->cancelled());
    QVERIFY(search.searching());

    const DeskListTicketsResponse answers[] = {answer({"T1", "T10", "T104"}), answer({"T10", "T104"}),
                                               answer({"T104"})};
    for (const int call : answerOrder) {
      calls[size_t(call)]->reply(answers[call]);
      drainEvents();
      // Before the newest answer nothing is shown; after it, only it, whatever comes later.
      const bool newestIn = answerOrder.indexOf(2) <= answerOrder.indexOf(call);
      QCOMPARE(ids(search.results()), newestIn ? QStringList{"T104"} : QStringList{});
    }
    QVERIFY(!search.searching());
  }

  void aTextWithoutADigitAsksNothing() {
    PaletteTicketSearch search(api);
    search.search(QStringLiteral("T12"));
    drainEvents();
    search.search(QStringLiteral("reload"));
    drainEvents();
    QCOMPARE(api->calls(QStringLiteral("listTickets")).size(), size_t(1));
    QVERIFY(api->cancels[0]->cancelled());
    QVERIFY(!search.searching());
    api->pending(QStringLiteral("listTickets"))->reply(answer({"T12"}));
    drainEvents();
    QVERIFY(search.results().empty());
  }

  void aFailedSearchShowsNoTicketsAndEndsSearching() {
    PaletteTicketSearch search(api);
    QSignalSpy changed(&search, &PaletteTicketSearch::changed);
    search.search(QStringLiteral("42"));
    drainEvents();
    api->pending(QStringLiteral("listTickets"))
        ->fail(ApiError(14, QStringLiteral("Cannot reach the server.")));
    drainEvents();
    QVERIFY(search.results().empty());
    QVERIFY(!search.searching());
    QCOMPARE(changed.count(), 2); // started, ended
  }

  // The palette closes while a search is on its way: the late answer touches nothing.
  void aSearchOutlivedByItsAnswerIsCancelled() {
    auto search = std::make_unique<PaletteTicketSearch>(api);
    search->search(QStringLiteral("7"));
    drainEvents();
    search.reset();
    QVERIFY(api->cancels[0]->cancelled());
    api->pending(QStringLiteral("listTickets"))->reply(answer({"T7"}));
    drainEvents();
  }
};

QTEST_GUILESS_MAIN(PaletteTicketSearchTest)
#include "palette_ticket_search_test.moc"
