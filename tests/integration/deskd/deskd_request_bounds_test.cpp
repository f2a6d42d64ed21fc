// The bounds of what one request may make norvale-deskd do, over real TLS: texts counted in
// characters, timelines of bounded length, list answers a client can receive, and requests refused
// at the transport before they cost anything. Every refusal leaves the stored desk as it was.
#include "deskd_client.h"
#include "deskd_fixture.h"

#include <QTest>

using namespace morvel::care::v1;
using norvale::test::DeskdClient;
using norvale::test::DeskdFixture;

Q_DECLARE_METATYPE(grpc::StatusCode)

namespace {

std::string repeated(const std::string &character, int times) {
  std::string text;
  text.reserve(character.size() * static_cast<std::size_t>(times));
  for (int i = 0; i < times; ++i) {
    text += character;
  }
  return text;
}

constexpr int kMaxEvents = 1000;
// What a grpc client receives at most unless it asks for more.
constexpr std::size_t kClientReceiveLimit = 4 * 1024 * 1024;

} // namespace

class DeskdRequestBoundsTest : public QObject {
  Q_OBJECT

  DeskdFixture deskd_;
  std::unique_ptr<DeskdClient> client_;
  std::string dispatcher_;
  norvale::test::UnusedTickets unused_;

  DeskListTicketsResponse list(const DeskListTicketsRequest &request, grpc::Status *status = nullptr) {
    return client_->listTickets(dispatcher_, request, status);
  }

  Ticket freshTicket() { return unused_.take(*client_, dispatcher_, TICKET_STATE_IN_PROGRESS); }

  Ticket get(const std::string &id) { return client_->getTicket(dispatcher_, id); }

private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(deskd_.start(), qPrintable(deskd_.error()));
    client_ = std::make_unique<DeskdClient>(deskd_);
    dispatcher_ = deskd_.tokens(QStringLiteral("dana"), 1).value(0).toStdString();
    QVERIFY(!dispatcher_.empty());
  }
  void cleanup() { QVERIFY2(deskd_.stillServing(), qPrintable(deskd_.error())); }
  void cleanupTestCase() { QVERIFY2(deskd_.stop(), qPrintable(deskd_.error())); }

  void notesAreCountedInCharacters_data() {
    QTest::addColumn<QString>("character");
    QTest::addColumn<int>("count");
    QTest::addColumn<grpc::StatusCode>("code");
    QTest::newRow("6 000 two-byte characters") << QStringLiteral("é") << 6000 << grpc::StatusCode::OK;
    QTest::newRow("10 000 two-byte characters") << QStringLiteral("é") << 10000 << grpc::StatusCode::OK;
    QTest::newRow("10 000 four-byte characters") << QStringLiteral("😀") << 10000 << grpc::StatusCode::OK;
    QTest::newRow("10 001 one-byte characters")
        << QStringLiteral("a") << 10001 << grpc::StatusCode::INVALID_ARGUMENT;
    QTest::newRow("10 001 two-byte characters")
        << QStringLiteral("é") << 10001 << grpc::StatusCode::INVALID_ARGUMENT;
  }

  void notesAreCountedInCharacters() {
    QFETCH(QString, character);
    QFETCH(int, count);
    QFETCH(grpc::StatusCode, code);
    const Ticket ticket = freshTicket();
    const std::string text = repeated(character.toStdString(), count);
    Ticket changed;
    const grpc::Status status = client_->addNote(dispatcher_, ticket.id(), ticket.version(), text, &changed);
    QCOMPARE(status.error_code(), code);
    if (status.ok()) {
      QCOMPARE(changed.events(changed.events_size() - 1).text(), text);
    } else {
      QCOMPARE(status.error_message(), std::string("A text of the request is too long."));
      QCOMPARE(get(ticket.id()).version(), ticket.version());
    }
  }

  void theThousandAndFirstEventIsRefused() {
    Ticket ticket = freshTicket();
    while (ticket.events_size() < kMaxEvents) {
      Ticket changed;
      const grpc::Status status =
          client_->addNote(dispatcher_, ticket.id(), ticket.version(), "one more", &changed);
      QVERIFY2(status.ok(), status.error_message().c_str());
      ticket = changed;
    }
    const grpc::Status full = client_->addNote(dispatcher_, ticket.id(), ticket.version(), "one too many");
    QCOMPARE(full.error_code(), grpc::StatusCode::FAILED_PRECONDITION);
    QCOMPARE(full.error_message(), std::string("This ticket has too many events."));
    QCOMPARE(get(ticket.id()).SerializeAsString(), ticket.SerializeAsString());

    // A full ticket can still be closed.
    Ticket closed;
    QVERIFY(
        client_
            ->setState(dispatcher_, ticket.id(), TICKET_STATE_RESOLVED, ticket.version(), "Solved.", &closed)
            .ok());
    QCOMPARE(closed.state(), TICKET_STATE_RESOLVED);
  }

  // Long timelines on many tickets: the page of 1 000 still reaches a client with its default receive
  // limit, as lists leave every timeline out; GetTicket still gives them whole.
  void aDeskWithLongTimelinesStillListsAThousandTickets() {
    const std::string longNote = repeated("é", 10000);
    DeskListTicketsRequest page;
    page.set_limit(1000);
    std::vector<std::string> noted;
    const DeskListTicketsResponse before = list(page);
    for (const Ticket &listed : before.tickets()) {
      if (noted.size() == 60) {
        break;
      }
      if (unused_.wasTaken(listed.id()) || listed.state() == TICKET_STATE_NEW) {
        continue;
      }
      Ticket ticket = listed;
      for (int i = 0; i < 4; ++i) {
        Ticket changed;
        QVERIFY(client_->addNote(dispatcher_, ticket.id(), ticket.version(), longNote, &changed).ok());
        ticket = changed;
      }
      noted.push_back(ticket.id());
    }
    QCOMPARE(noted.size(), std::size_t(60));

    grpc::Status status;
    const DeskListTicketsResponse response = list(page, &status);
    QVERIFY2(status.ok(), status.error_message().c_str());
    QCOMPARE(response.tickets_size(), 1000);
    QVERIFY(response.total() > 1000);
    QVERIFY(response.ByteSizeLong() < kClientReceiveLimit);
    for (const Ticket &listed : response.tickets()) {
      QCOMPARE(listed.events_size(), 0);
    }
    for (const std::string &id : noted) {
      QVERIFY(get(id).events_size() > 4);
    }
  }

  // A compressed request is refused before it is inflated: a megabyte of one letter, refused with
  // the same status as a tiny call, and not for its inflated size.
  void compressedRequestsAreRefusedUnread() {
    grpc::ChannelArguments gzip;
    gzip.SetCompressionAlgorithm(GRPC_COMPRESS_GZIP);
    DeskdClient compressing(deskd_, gzip);
    const Ticket ticket = freshTicket();
    AddNoteRequest note;
    note.set_id(ticket.id());
    note.set_text(std::string(1024 * 1024, 'a'));
    note.set_expectedversion(ticket.version());
    Ticket changed;
    auto big = DeskdClient::context(dispatcher_);
    const grpc::Status refused = compressing.desk()->AddNote(big.get(), note, &changed);
    QCOMPARE(refused.error_code(), grpc::StatusCode::UNIMPLEMENTED);

    DeskSession session;
    auto small = DeskdClient::context(dispatcher_);
    QCOMPARE(compressing.desk()->GetDeskSession(small.get(), GetDeskSessionRequest(), &session).error_code(),
             grpc::StatusCode::UNIMPLEMENTED);
    QCOMPARE(get(ticket.id()).version(), ticket.version());
  }

  // A request that is not a message of its method is the caller's mistake: 3 in words, and not a line
  // in the server's log per request.
  void unreadableRequestsAreRefusedQuietly_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QByteArray>("request");
    // Field 2 (text) of AddNoteRequest holding bytes that are not UTF-8.
    const QByteArray notUtf8("\x0a\x02T1\x12\x02\xc3\x28", 8);
    QTest::newRow("not a message") << QStringLiteral("/morvel.care.v1.DeskService/GetTicket")
                                   << QByteArray("\xff\xff\xff\xff", 4);
    QTest::newRow("text not UTF-8") << QStringLiteral("/morvel.care.v1.DeskService/AddNote") << notUtf8;
    QTest::newRow("cut-off field") << QStringLiteral("/morvel.care.v1.DeskService/ListTickets")
                                   << QByteArray("\x22\x10"
                                                 "abc",
                                                 5);
    QTest::newRow("sign-in not a message")
        << QStringLiteral("/morvel.identity.v1.AuthService/Login") << QByteArray("\x0a\x7f", 2);
  }

  void unreadableRequestsAreRefusedQuietly() {
    QFETCH(QString, method);
    QFETCH(QByteArray, request);
    deskd_.takeErrorOutput();
    for (int i = 0; i < 20; ++i) {
      const grpc::Status status =
          client_->callWithBytes(method.toStdString(), request.toStdString(), dispatcher_);
      QCOMPARE(status.error_code(), grpc::StatusCode::INVALID_ARGUMENT);
      QCOMPARE(status.error_message(), std::string("The request could not be read."));
    }
    // An empty message is a readable one: the method itself answers it.
    QVERIFY(client_->callWithBytes(method.toStdString(), std::string(), dispatcher_).error_message() !=
            "The request could not be read.");
    QCOMPARE(deskd_.takeErrorOutput(), QByteArray());
  }

  // Watch reads its request like the other methods: one that is not a message ends the call with 3
  // before anything is sent. (An empty one opens a watch, which a test of watches covers.)
  void anUnreadableWatchRequestIsRefusedQuietly() {
    deskd_.takeErrorOutput();
    const grpc::Status status = client_->callWithBytes("/morvel.care.v1.DeskService/Watch",
                                                       std::string("\xff\xff\xff\xff", 4), dispatcher_);
    QCOMPARE(status.error_code(), grpc::StatusCode::INVALID_ARGUMENT);
    QCOMPARE(status.error_message(), std::string("The request could not be read."));
    QCOMPARE(deskd_.takeErrorOutput(), QByteArray());
  }

  void requestHeadersAreBounded_data() {
    QTest::addColumn<int>("bytes");
    QTest::addColumn<bool>("served");
    QTest::newRow("8 KiB") << 8 * 1024 << true;
    QTest::newRow("20 KiB") << 20 * 1024 << false;
    QTest::newRow("1 MiB") << 1024 * 1024 << false;
  }

  void requestHeadersAreBounded() {
    QFETCH(int, bytes);
    QFETCH(bool, served);
    DeskSession session;
    auto ctx = DeskdClient::context(dispatcher_);
    ctx->AddMetadata("x-padding", std::string(static_cast<std::size_t>(bytes), 'p'));
    const grpc::Status status = client_->desk()->GetDeskSession(ctx.get(), GetDeskSessionRequest(), &session);
    QCOMPARE(status.ok(), served);
    // Everyone else is still served (the refused connection itself may be closed).
    auto next = DeskdClient::context(dispatcher_);
    QVERIFY(DeskdClient(deskd_).desk()->GetDeskSession(next.get(), GetDeskSessionRequest(), &session).ok());
  }
};

QTEST_GUILESS_MAIN(DeskdRequestBoundsTest)
#include "deskd_request_bounds_test.moc"
