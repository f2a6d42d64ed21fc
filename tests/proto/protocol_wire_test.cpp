// Wire checks of both protocols: a wrong field number, type or packing shows up as other bytes.
#include "morvel/care/v1/desk.grpc.pb.h"
#include "morvel/identity/v1/auth.grpc.pb.h"

#include <QTest>

#include <google/protobuf/descriptor.h>

using namespace morvel;

namespace {

// Fills generated messages, serializes them and compares the bytes with fixed hex, then decodes
// hex to see which fields count as set. The encoding rows serialize while the table is built, so
// the encodes slot only compares. The last pair of slots checks service and method names in the
// descriptor pool. In the hex, a tag is the field number times 8 plus the wire type: 0 for a
// varint, 2 for length-prefixed data.
QByteArray bytesOf(const google::protobuf::Message &message) {
  const std::string wire = message.SerializeAsString();
  return QByteArray(wire.data(), static_cast<qsizetype>(wire.size()));
}

// The caller names T, since the arguments don't reveal it. QVERIFY can't be used in a function
// that returns a value, so a failed parse ends the whole test program through qFatal.
template <typename T> T decoded(const QByteArray &wire) {
  T message;
  if (!message.ParseFromArray(wire.constData(), static_cast<int>(wire.size()))) {
    qFatal("could not decode");
  }
  return message;
}

} // namespace

class ProtocolWireTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void encodes_data() {
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<QByteArray>("expected");

    // 28 is field 5 as a varint, and e8 07 is 1000: 104 + 7 * 128. The filters left unset add no
    // bytes.
    care::v1::DeskListTicketsRequest plainList;
    plainList.set_limit(1000);
    QTest::newRow("list without filters carries only limit")
        << bytesOf(plainList) << QByteArray::fromHex("28e807");

    // 0a 02 is field 1 with two bytes of content, the states 1 and 6. Unpacked, the same list
    // would be 08 01 08 06.
    care::v1::DeskListTicketsRequest statesList;
    statesList.add_states(care::v1::TICKET_STATE_NEW);
    statesList.add_states(care::v1::TICKET_STATE_NOT_RESOLVED);
    QTest::newRow("states are packed") << bytesOf(statesList) << QByteArray::fromHex("0a020106");

    // Resync belongs to a oneof, so setting it writes it even when false; a plain proto3 bool
    // would be left out at its default.
    care::v1::DeskEvent resyncFalse;
    resyncFalse.set_resync(false);
    QTest::newRow("resync false is still on the wire") << bytesOf(resyncFalse) << QByteArray::fromHex("1000");

    identity::v1::LoginRequest firstLogin;
    firstLogin.set_username("ada");
    firstLogin.set_password("pw");
    QTest::newRow("first login leaves totp off")
        << bytesOf(firstLogin) << QByteArray::fromHex("0a0361646112027077");

    // The copy keeps username and password, so the expected bytes are those of the first login
    // plus 1a 06 and six digits.
    identity::v1::LoginRequest secondLogin = firstLogin;
    secondLogin.set_totp("123456");
    QTest::newRow("totp is field 3") << bytesOf(secondLogin)
                                     << QByteArray::fromHex("0a03616461120270771a06313233343536");

    // A negative int32 is sign-extended to 64 bits, so -1 takes ten bytes after the tag 40. Field
    // 20 gives 160, which needs a two-byte tag, a0 01. Output follows field numbers, not the order
    // of the setters.
    care::v1::Ticket versioned;
    versioned.set_version(7);
    versioned.set_channelnumber(-1);
    QTest::newRow("channelNumber int32 (8), version int64 (20)")
        << bytesOf(versioned) << QByteArray::fromHex("40ffffffffffffffffff01a00107");

    care::v1::AddNoteRequest note;
    note.set_internal(true);
    note.set_expectedversion(3);
    QTest::newRow("note internal (3) and expectedVersion (4)")
        << bytesOf(note) << QByteArray::fromHex("18012003");

    care::v1::SetTicketStateRequest state;
    state.set_state(care::v1::TICKET_STATE_RESOLVED);
    state.set_expectedversion(2);
    QTest::newRow("state (2) and expectedVersion (5)") << bytesOf(state) << QByteArray::fromHex("10052802");

    // 84 07 is 900: 4 + 7 * 128.
    identity::v1::LoginResponse response;
    response.set_idletimeoutseconds(900);
    response.set_needsenrolment(true);
    QTest::newRow("idleTimeoutSeconds int64 (2), needsEnrolment (5)")
        << bytesOf(response) << QByteArray::fromHex("1084072801");
  }

  void encodes() {
    QFETCH(QByteArray, wire);
    QFETCH(QByteArray, expected);
    // Comparing as hex makes a failure print in the same form as the rows.
    QCOMPARE(wire.toHex(), expected.toHex());
  }

  void decodesPresenceAndDefaults() {
    const auto resync = decoded<care::v1::DeskEvent>(QByteArray::fromHex("1000"));
    // The case tells a resync of false from an event with nothing set, which the value alone could
    // not.
    QCOMPARE(resync.kind_case(), care::v1::DeskEvent::kResync);
    QVERIFY(!resync.resync());

    // A ticket that names only its id: tenantName and group read as empty.
    const auto pushed = decoded<care::v1::DeskEvent>(QByteArray::fromHex("0a050a03543132"));
    // 0a 05 opens the ticket as field 1 with five bytes; inside it, 0a 03 and three bytes are the
    // id T12.
    QCOMPARE(pushed.kind_case(), care::v1::DeskEvent::kTicket);
    QCOMPARE(pushed.ticket().id(), std::string("T12"));
    QVERIFY(pushed.ticket().tenantname().empty());
    QVERIFY(pushed.ticket().group().empty());
    // An enum absent from the wire reads as its zero value.
    QCOMPARE(pushed.ticket().state(), care::v1::TICKET_STATE_UNSPECIFIED);

    // Zero bytes are a valid message with nothing set, so decoding succeeds and no kind is chosen.
    const auto empty = decoded<care::v1::DeskEvent>(QByteArray());
    QCOMPARE(empty.kind_case(), care::v1::DeskEvent::KIND_NOT_SET);
  }

  // gRPC builds a call's path from the full service name and the method name, so a rename in the
  // proto would still compile here but call a different path.
  void methodPaths_data() {
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("method");
    QTest::addColumn<bool>("serverStreaming");
    const QString desk = QStringLiteral("morvel.care.v1.DeskService");
    for (const char *unary : {"GetDeskSession", "ListTickets", "GetTicket", "ListGroups", "RouteTicket",
                              "SetTicketState", "AddNote"}) {
      QTest::newRow(unary) << desk << QString::fromLatin1(unary) << false;
    }
    QTest::newRow("Watch") << desk << QStringLiteral("Watch") << true;
    const QString auth = QStringLiteral("morvel.identity.v1.AuthService");
    QTest::newRow("Login") << auth << QStringLiteral("Login") << false;
    QTest::newRow("Logout") << auth << QStringLiteral("Logout") << false;
  }

  void methodPaths() {
    QFETCH(QString, service);
    QFETCH(QString, method);
    QFETCH(bool, serverStreaming);
    // Linking both generated files registers their descriptors.
    (void)care::v1::DeskService::service_full_name();
    (void)identity::v1::AuthService::service_full_name();
    const auto *pool = google::protobuf::DescriptorPool::generated_pool();
    const auto *serviceDescriptor = pool->FindServiceByName(service.toStdString());
    // The lookup gives null for an unknown name, so it must be checked before the method is sought
    // through it.
    QVERIFY(serviceDescriptor);
    const auto *methodDescriptor = serviceDescriptor->FindMethodByName(method.toStdString());
    QVERIFY(methodDescriptor);
    QCOMPARE(methodDescriptor->server_streaming(), serverStreaming);
    // This holds for Watch too: it streams only from the server.
    QVERIFY(!methodDescriptor->client_streaming());
  }
};

QTEST_GUILESS_MAIN(ProtocolWireTest)
#include "protocol_wire_test.moc"
