// What open watches may cost norvale-deskd, over real TLS: however clients open, drop or neglect
// their watches, the server keeps a bounded amount per watch and in all, and keeps serving.
#include "deskd_client.h"
#include "deskd_fixture.h"

#include <QFile>
#include <QTest>

#include <atomic>
#include <optional>
#include <set>
#include <thread>

using namespace morvel::care::v1;
using norvale::test::DeskdClient;
using norvale::test::DeskdFixture;

namespace {

constexpr int kWatchesPerToken = 16;

// One watch, read only when the test says so.
struct OpenWatch {
  std::unique_ptr<grpc::ClientContext> context;
  std::unique_ptr<grpc::ClientReader<DeskEvent>> reader;

  bool readFirst() {
    DeskEvent event;
    return reader->Read(&event) && event.kind_case() == DeskEvent::kResync;
  }
  // Cancels the call and returns how it ended.
  grpc::Status close() {
    context->TryCancel();
    DeskEvent event;
    while (reader->Read(&event)) {
    }
    return reader->Finish();
  }
};

OpenWatch openWatch(DeskService::Stub &desk, const QString &token,
                    std::optional<std::chrono::milliseconds> deadline = std::nullopt) {
  OpenWatch watch;
  watch.context = DeskdClient::watchContext(token.toStdString());
  if (deadline) {
    watch.context->set_deadline(std::chrono::system_clock::now() + *deadline);
  }
  watch.reader = desk.Watch(watch.context.get(), DeskWatchRequest());
  return watch;
}

// A live watch of the token, as soon as the server has room for it: a client's cancel ends its call at
// once, but the server learns of it a moment later.
// None when the server never makes room.
std::optional<OpenWatch> openLiveWatch(DeskService::Stub &desk, const QString &token) {
  for (int attempt = 0; attempt < 500; ++attempt) {
    OpenWatch watch = openWatch(desk, token);
    if (watch.readFirst()) {
      return watch;
    }
    watch.close();
    QTest::qWait(10);
  }
  return std::nullopt;
}

// A refused watch ends without an event; its status says why.
grpc::Status refusal(OpenWatch &watch) {
  DeskEvent event;
  if (watch.reader->Read(&event)) {
    return grpc::Status::OK;
  }
  return watch.reader->Finish();
}

// Resident memory of a process in KiB, from /proc.
qint64 residentKiB(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) {
    return -1;
  }
  for (const QByteArray &line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) {
      return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
  }
  return -1;
}

// Without timeline limits the reader below would see every one of these changes.
constexpr int kChangesForSlowReader = 300;

} // namespace

class DeskdWatchBoundsTest : public QObject {
  Q_OBJECT

  DeskdFixture deskd_;
  std::unique_ptr<DeskdClient> client_;

  std::string reader_;
  std::set<std::string> used_;

  // A ticket no other test has changed.
  Ticket freshTicket() {
    DeskListTicketsRequest request;
    request.add_states(TICKET_STATE_IN_PROGRESS);
    DeskListTicketsResponse response;
    const auto ctx = DeskdClient::context(reader_);
    client_->desk()->ListTickets(ctx.get(), request, &response);
    for (const Ticket &ticket : response.tickets()) {
      if (used_.insert(ticket.id()).second) {
        return ticket;
      }
    }
    if (!deskd_.stillServing()) {
      qFatal("%s", qPrintable(deskd_.error()));
    }
    qFatal("no unused ticket left");
  }

  Ticket current(const std::string &id) {
    GetTicketRequest request;
    request.set_id(id);
    Ticket ticket;
    const auto ctx = DeskdClient::context(reader_);
    client_->desk()->GetTicket(ctx.get(), request, &ticket);
    return ticket;
  }

  // Changes the ticket `count` times with notes of `text`; returns the last version.
  std::int64_t addNotes(const QString &token, Ticket ticket, int count, const std::string &text) {
    for (int i = 0; i < count; ++i) {
      Ticket changed;
      const grpc::Status status =
          client_->addNote(token.toStdString(), ticket.id(), ticket.version(), text, &changed);
      if (!status.ok()) {
        qWarning("note %d failed: %s", i, status.error_message().c_str());
        return -1;
      }
      ticket = changed;
    }
    return ticket.version();
  }

private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(deskd_.start(), qPrintable(deskd_.error()));
    client_ = std::make_unique<DeskdClient>(deskd_);
    reader_ = deskd_.tokens(QStringLiteral("lee"), 1).value(0).toStdString();
    QVERIFY(!reader_.empty());
  }
  void cleanup() { QVERIFY2(deskd_.stillServing(), qPrintable(deskd_.error())); }
  void cleanupTestCase() { QVERIFY2(deskd_.stop(), qPrintable(deskd_.error())); }

  void theSeventeenthWatchOfATokenIsRefusedWhileSixteenStayLive() {
    const QString token = deskd_.tokens(QStringLiteral("dana"), 1).value(0);
    auto desk = client_->desk();
    std::vector<OpenWatch> watches;
    for (int i = 0; i < kWatchesPerToken; ++i) {
      watches.push_back(openWatch(*desk, token));
      QVERIFY(watches.back().readFirst());
    }
    OpenWatch extra = openWatch(*desk, token);
    const grpc::Status refused = refusal(extra);
    QCOMPARE(refused.error_code(), grpc::StatusCode::RESOURCE_EXHAUSTED);
    QCOMPARE(refused.error_message(), std::string("Too many open live connections."));

    // The sixteen are still served...
    const Ticket ticket = freshTicket();
    QVERIFY(addNotes(token, ticket, 1, "seen by all sixteen") > 0);
    for (OpenWatch &watch : watches) {
      DeskEvent event;
      QVERIFY(watch.reader->Read(&event));
      QCOMPARE(event.ticket().id(), ticket.id());
    }
    // ...and a closed one makes room for a new one.
    QCOMPARE(watches.back().close().error_code(), grpc::StatusCode::CANCELLED);
    watches.pop_back();
    std::optional<OpenWatch> again = openLiveWatch(*desk, token);
    QVERIFY(again);
    again->close();
    for (OpenWatch &watch : watches) {
      watch.close();
    }
  }

  void watchesBeyondTheServersLimitAreRefused() {
    DeskdFixture small;
    QVERIFY2(small.start({QStringLiteral("--max-watches"), QStringLiteral("20")}), qPrintable(small.error()));
    DeskdClient client(small);
    auto desk = client.desk();
    const QStringList tokens = small.tokens(QStringLiteral("dana"), 2);
    QCOMPARE(tokens.size(), 2);
    std::vector<OpenWatch> watches;
    for (int i = 0; i < 20; ++i) {
      watches.push_back(openWatch(*desk, tokens[i < kWatchesPerToken ? 0 : 1]));
      QVERIFY(watches.back().readFirst());
    }
    OpenWatch extra = openWatch(*desk, tokens[1]);
    QCOMPARE(refusal(extra).error_code(), grpc::StatusCode::RESOURCE_EXHAUSTED);
    watches.front().close();
    std::optional<OpenWatch> again = openLiveWatch(*desk, tokens[1]);
    QVERIFY(again);
    again->close();
    for (std::size_t i = 1; i < watches.size(); ++i) {
      watches[i].close();
    }
    QVERIFY2(small.stop(), qPrintable(small.error()));
  }

  // Watches dropped at once or after their first event leave nothing behind: every token can open its
  // sixteen again, and long notes that would have queued for them cost the server next to nothing.
  void droppedWatchesLeaveNothingBehind() {
    constexpr int kDropped = 300;
    const QStringList tokens =
        deskd_.tokens(QStringLiteral("dana"), (kDropped + kWatchesPerToken - 1) / kWatchesPerToken);
    QVERIFY(!tokens.isEmpty());
    auto desk = client_->desk();
    const Ticket ticket = freshTicket();
    const std::string longNote(2000, 'x');
    // Warm up, so that what the first calls allocate once does not count.
    {
      OpenWatch warm = openWatch(*desk, tokens[0]);
      QVERIFY(warm.readFirst());
      warm.close();
      QVERIFY(addNotes(tokens[0], ticket, 1, longNote) > 0);
    }
    const qint64 before = residentKiB(deskd_.processId());
    QVERIFY(before > 0);

    for (int i = 0; i < kDropped; ++i) {
      const QString &token = tokens[i / kWatchesPerToken];
      if (i % 2 == 0) {
        openWatch(*desk, token).close();
      } else {
        // The token's earlier drops may still count for a moment.
        std::optional<OpenWatch> watch = openLiveWatch(*desk, token);
        QVERIFY(watch);
        watch->close();
      }
    }
    QVERIFY(addNotes(tokens[0], current(ticket.id()), 30, longNote) > 0);

    for (const QString &token : tokens) {
      std::vector<OpenWatch> watches;
      for (int i = 0; i < kWatchesPerToken; ++i) {
        std::optional<OpenWatch> watch = openLiveWatch(*desk, token);
        QVERIFY2(watch, "a dropped watch still counts against its token");
        watches.push_back(std::move(*watch));
      }
      OpenWatch extra = openWatch(*desk, token);
      QCOMPARE(refusal(extra).error_code(), grpc::StatusCode::RESOURCE_EXHAUSTED);
      for (OpenWatch &watch : watches) {
        watch.close();
      }
    }
    const qint64 after = residentKiB(deskd_.processId());
    qInfo("server memory: %lld KiB before, %lld KiB after", before, after);
#if !defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed memory in quarantine, so only a plain build shows the real cost.
    QVERIFY2(after - before < 16 * 1024, "the server kept memory for dropped watches");
#endif
    DeskListTicketsResponse list;
    const auto ctx = DeskdClient::context(tokens[0].toStdString());
    QVERIFY(client_->desk()->ListTickets(ctx.get(), DeskListTicketsRequest(), &list).ok());
  }

  // A watch that reaches its deadline leaves the hub like a cancelled one.
  void watchesEndedByTheirDeadlineLeaveNothingBehind() {
    const QString token = deskd_.tokens(QStringLiteral("dana"), 1).value(0);
    auto desk = client_->desk();
    std::vector<OpenWatch> expiring;
    for (int i = 0; i < kWatchesPerToken; ++i) {
      expiring.push_back(openWatch(*desk, token, std::chrono::milliseconds(300)));
    }
    for (OpenWatch &watch : expiring) {
      DeskEvent event;
      while (watch.reader->Read(&event)) {
      }
      QCOMPARE(watch.reader->Finish().error_code(), grpc::StatusCode::DEADLINE_EXCEEDED);
    }
    std::vector<OpenWatch> fresh;
    for (int i = 0; i < kWatchesPerToken; ++i) {
      std::optional<OpenWatch> watch = openLiveWatch(*desk, token);
      QVERIFY2(watch, "an expired watch still counts against its token");
      fresh.push_back(std::move(*watch));
    }
    for (OpenWatch &watch : fresh) {
      watch.close();
    }
  }

  // A subscriber that never reads costs at most its queue bound: it gets a resync instead of the
  // changes it fell behind on, and is served normally once it reads again.
  void aReaderThatNeverReadsGetsOneResyncInstead() {
    const QString token = deskd_.tokens(QStringLiteral("dana"), 1).value(0);
    grpc::ChannelArguments fixedWindow;
    // A fixed flow-control window, so the transport holds only a little of what the reader skips.
    fixedWindow.SetInt(GRPC_ARG_HTTP2_BDP_PROBE, 0);
    DeskdClient slowClient(deskd_, fixedWindow);
    auto desk = slowClient.desk();
    OpenWatch slow = openWatch(*desk, token);
    QVERIFY(slow.readFirst());

    const Ticket ticket = freshTicket();
    const std::int64_t last = addNotes(token, ticket, kChangesForSlowReader, "a short note");
    QVERIFY(last > 0);

    int changesSeen = 0;
    bool resynced = false;
    DeskEvent event;
    while (!resynced && slow.reader->Read(&event)) {
      if (event.has_ticket()) {
        ++changesSeen;
      } else {
        resynced = true;
      }
    }
    QVERIFY(resynced);
    QVERIFY2(changesSeen < kChangesForSlowReader, "every change was kept for the reader");
    QVERIFY(addNotes(token, current(ticket.id()), 1, "after the resync") > 0);
    QVERIFY(slow.reader->Read(&event));
    QCOMPARE(event.ticket().version(), last + 1);
    slow.close();
  }

  // Changes are announced after the repository's lock is released; a watch still sees every
  // ticket's versions in order, whoever made them.
  void racingChangesReachTheWatchInVersionOrder() {
    const QStringList tokens = deskd_.tokens(QStringLiteral("dana"), 2);
    auto desk = client_->desk();
    OpenWatch watch = openWatch(*desk, tokens[0]);
    QVERIFY(watch.readFirst());
    const Ticket ticket = freshTicket();

    constexpr int kWriters = 4;
    constexpr int kChangesEach = 20;
    std::vector<std::thread> writers;
    std::atomic<int> failures{0};
    for (int w = 0; w < kWriters; ++w) {
      writers.emplace_back([&, w] {
        DeskdClient own(deskd_);
        for (int done = 0; done < kChangesEach;) {
          GetTicketRequest get;
          get.set_id(ticket.id());
          Ticket current;
          const auto ctx = DeskdClient::context(tokens[1].toStdString());
          if (!own.desk()->GetTicket(ctx.get(), get, &current).ok()) {
            ++failures;
            return;
          }
          const grpc::Status status = own.addNote(tokens[1].toStdString(), ticket.id(), current.version(),
                                                  "writer " + std::to_string(w));
          if (status.ok()) {
            ++done;
          } else if (status.error_code() != grpc::StatusCode::ABORTED) {
            ++failures;
            return;
          }
        }
      });
    }
    for (std::thread &writer : writers) {
      writer.join();
    }
    QCOMPARE(failures.load(), 0);

    const std::int64_t finalVersion = ticket.version() + kWriters * kChangesEach;
    std::int64_t seen = ticket.version();
    DeskEvent event;
    while (seen < finalVersion && watch.reader->Read(&event)) {
      QVERIFY(event.has_ticket());
      if (event.ticket().id() == ticket.id()) {
        QCOMPARE(event.ticket().version(), seen + 1);
        seen = event.ticket().version();
      }
    }
    QCOMPARE(seen, finalVersion);
    watch.close();
  }

  // A change for hundreds of watches is shared out over the server's cores: every watch still gets
  // every change, in order.
  void manyWatchesGetEveryChangeInOrder() {
    constexpr int kApps = 40; // 640 watches, more than the server pushes to from one thread
    constexpr int kChanges = 3;
    const QStringList tokens = deskd_.tokens(QStringLiteral("dana"), kApps);
    QCOMPARE(tokens.size(), kApps);
    std::vector<std::unique_ptr<DeskService::Stub>> apps;
    std::vector<OpenWatch> watches;
    for (int app = 0; app < kApps; ++app) {
      // A connection of its own, as each app has.
      grpc::ChannelArguments own;
      own.SetInt("norvale.test.app", app);
      apps.push_back(DeskdClient(deskd_, own).desk());
      for (int i = 0; i < kWatchesPerToken; ++i) {
        watches.push_back(openWatch(*apps.back(), tokens[app]));
        QVERIFY(watches.back().readFirst());
      }
    }
    const Ticket ticket = freshTicket();
    const std::int64_t last = addNotes(tokens[0], ticket, kChanges, "for every watch");
    QVERIFY(last > 0);
    for (OpenWatch &watch : watches) {
      for (std::int64_t version = ticket.version() + 1; version <= last; ++version) {
        DeskEvent event;
        QVERIFY(watch.reader->Read(&event));
        QCOMPARE(event.ticket().id(), ticket.id());
        QCOMPARE(event.ticket().version(), version);
      }
    }
    for (OpenWatch &watch : watches) {
      watch.close();
    }
  }

  // A logout that races a new watch of its token never leaves that watch open.
  void aLogoutRacingANewWatchEndsIt() {
    constexpr int kRounds = 20;
    const QStringList tokens = deskd_.tokens(QStringLiteral("dana"), kRounds);
    QCOMPARE(tokens.size(), kRounds);
    auto desk = client_->desk();
    for (const QString &token : tokens) {
      auto context = DeskdClient::watchContext(token.toStdString());
      grpc::Status ended;
      std::thread watcher([&] {
        auto reader = desk->Watch(context.get(), DeskWatchRequest());
        DeskEvent event;
        while (reader->Read(&event)) {
        }
        ended = reader->Finish();
      });
      QVERIFY(client_->logout(token.toStdString()).ok());
      watcher.join();
      QCOMPARE(ended.error_code(), grpc::StatusCode::UNAUTHENTICATED);
    }
  }
};

QTEST_GUILESS_MAIN(DeskdWatchBoundsTest)
#include "deskd_watch_bounds_test.moc"
