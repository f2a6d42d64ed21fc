// Our whole client stack (IdentitySignIn, GrpcDeskApi, UpdateChannel) against a real norvale-deskd
// over TLS: sign-in with the code, the desk, a change seen on the watch, sign-out and expiry.
#include "channel_test_support.h"

#include "desk/api/desk_user.h"
#include "deskd_fixture.h"
#include "identity/identity_channel.h"
#include "patience.h"
#include "update/installed_updater.h"

#include <QCoreApplication>
#include <QTest>

using namespace norvale;
using namespace norvale::test;
using namespace morvel::care::v1;

namespace {

class RecordingUpdater : public UpdateSignalSink {
public:
  std::vector<ServerSignals> noted;
  void noteSignals(const ServerSignals &serverSignals) override { noted.push_back(serverSignals); }
};

} // namespace

class DeskdEndToEndTest : public QObject {
  Q_OBJECT

  DeskdFixture deskd;
  std::shared_ptr<IdentitySignIn> signIn;

  Endpoint identityAt() const {
    return Endpoint{deskd.host(), deskd.identityPort(), QStringLiteral("keyvane.norvale.test"), false};
  }
  Endpoint deskAtDeskd() const {
    return Endpoint{deskd.host(), deskd.deskPort(), QStringLiteral("desk.norvale.test"), false};
  }

  // A session without a sign-in, for the tests whose subject comes after it: a code counts once.
  QString tokenOf(const DeskdAccount &account) const { return deskd.tokens(account.username, 1).value(0); }

private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(deskd.start(), qPrintable(deskd.error()));
    signIn = IdentitySignIn::grpc(deskd.caCertificate(), identityAt());
  }
  void cleanup() { QVERIFY2(deskd.stillServing(), qPrintable(deskd.error())); }
  void cleanupTestCase() { QVERIFY2(deskd.stop(), qPrintable(deskd.error())); }

  void signInNeedsTheCode() {
    const DeskdAccount dana = deskd.account(QStringLiteral("dispatcher"));
    IdentityResult result = await(signIn->login(dana.username, dana.password, QString()));
    const auto *refused = std::get_if<IdentityRefused>(&result);
    QVERIFY(refused);
    QVERIFY(refused->secondFactor);

    result = await(signIn->login(dana.username, dana.password, deskd.totp(dana.username)));
    const auto *ok = std::get_if<IdentityOk>(&result);
    QVERIFY(ok);
    QVERIFY(!ok->token.isEmpty());
    QVERIFY(ok->idleTimeout.count() > 0);
    QCOMPARE(ok->displayName, dana.displayName);

    result =
        await(signIn->login(dana.username, QStringLiteral("not the password"), deskd.totp(dana.username)));
    QVERIFY(std::holds_alternative<IdentityRefused>(result));
  }

  void restrictedAccountsAreRestricted() {
    for (const char *kind : {"must-change-password", "needs-enrolment"}) {
      const DeskdAccount account = deskd.account(QString::fromLatin1(kind));
      if (account.username.isEmpty()) {
        QSKIP("the demo desk has no such account");
      }
      const IdentityResult result =
          await(signIn->login(account.username, account.password, deskd.totp(account.username)));
      QVERIFY2(std::holds_alternative<IdentityRestricted>(result), kind);
    }
  }

  void workTheDeskAndSeeTheChangeOnTheWatch() {
    const DeskdAccount dana = deskd.account(QStringLiteral("dispatcher"));
    int expired = 0;
    auto desk =
        std::make_shared<GrpcDeskApi>(deskd.caCertificate(), deskAtDeskd(), [&expired] { ++expired; });
    desk->setToken(tokenOf(dana));
    QVERIFY(!desk->token()->isEmpty());

    const DeskUser user = DeskUser::fromSession(await(desk->getDeskSession()), dana.username);
    QVERIFY(user.canChange);
    QVERIFY(user.roles.contains(QStringLiteral("dispatcher")));

    const std::vector<Group> groups = await(desk->listGroups());
    QVERIFY(!groups.empty());

    DeskListTicketsRequest query;
    query.set_limit(1000);
    const DeskListTicketsResponse list = await(desk->listTickets(query));
    QVERIFY(list.tickets_size() > 0);
    QVERIFY(list.total() >= list.tickets_size());
    const Ticket ticket = await(desk->getTicket(QString::fromStdString(list.tickets(0).id())));
    QCOMPARE(ticket.id(), list.tickets(0).id());

    auto watch = desk->watch();
    QVERIFY(await(watch->next()).has_value());

    AddNoteRequest note;
    note.set_id(ticket.id());
    note.set_text("Checked the amplifier on site.");
    note.set_internal(true);
    note.set_expectedversion(ticket.version());
    const Ticket changed = await(desk->addNote(note));
    QVERIFY(changed.version() > ticket.version());

    // The change comes back on the watch, whole and with its new version.
    bool seen = false;
    for (int i = 0; i < 50 && !seen; ++i) {
      const std::optional<DeskEvent> event = await(watch->next());
      QVERIFY(event);
      seen = event->has_ticket() && event->ticket().id() == ticket.id() &&
             event->ticket().version() == changed.version();
    }
    QVERIFY(seen);

    // A stale version is refused with 10 and does not end the session.
    const std::optional<ApiError> stale = failureOf(desk->addNote(note));
    QCOMPARE(stale->code(), 10);
    QCOMPARE(expired, 0);
  }

  void signOutEndsTheSessionOnce() {
    const DeskdAccount dana = deskd.account(QStringLiteral("dispatcher"));
    int expired = 0;
    auto desk =
        std::make_shared<GrpcDeskApi>(deskd.caCertificate(), deskAtDeskd(), [&expired] { ++expired; });
    const QString token = tokenOf(dana);
    desk->setToken(token);
    await(desk->getDeskSession());
    auto watch = desk->watch();
    QVERIFY(await(watch->next()).has_value());

    await(signIn->logout(token));

    const std::optional<ApiError> error = failureOf(desk->listGroups());
    QVERIFY(error);
    QCOMPARE(error->code(), 16);
    QCOMPARE(expired, 1);

    // The open watch ends with 16 of its own, and the watch never calls the expired callback.
    std::optional<ApiError> watchEnd;
    for (int i = 0; i < 1000 && !watchEnd; ++i) {
      try {
        if (!await(watch->next())) {
          break;
        }
      } catch (const ApiError &error) {
        watchEnd = error;
      }
    }
    QVERIFY(watchEnd);
    QCOMPARE(watchEnd->code(), 16);
    QCOMPARE(expired, 1);

    // An untokened 16 is not an expiry.
    desk->setToken(std::nullopt);
    QCOMPARE(failureCodeOf(desk->listGroups()), 16);
    QCOMPARE(expired, 1);
    watch.reset();
    desk->close();
  }

  void appHeaderAndHintsTravel() {
    auto updater = std::make_shared<RecordingUpdater>();
    InstalledUpdater::install(updater);
    QVERIFY(deskd.hints({QStringLiteral("--latest"), QStringLiteral("1.1.0+12"), QStringLiteral("--minimum"),
                         QStringLiteral("9")}));
    const DeskdAccount dana = deskd.account(QStringLiteral("dispatcher"));
    auto desk = std::make_shared<GrpcDeskApi>(deskd.caCertificate(), deskAtDeskd(), [] {});
    desk->setToken(tokenOf(dana));
    await(desk->getDeskSession());
    QTRY_VERIFY_WITH_TIMEOUT(
        std::any_of(updater->noted.begin(), updater->noted.end(),
                    [](const ServerSignals &s) { return s.latestBuild == 12 && s.minimumBuild == 9; }),
        kPatienceMs);

    // A refusal of this build reaches the updater with its text; the call fails with 9.
    QVERIFY(deskd.hints({QStringLiteral("--refuse-below"), QStringLiteral("11"), QStringLiteral("--refusal"),
                         QStringLiteral("Please update Norvale.")}));
    const std::optional<ApiError> refused = failureOf(desk->getDeskSession());
    QVERIFY(refused);
    QCOMPARE(refused->code(), 9);
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(updater->noted.begin(), updater->noted.end(),
                                         [](const ServerSignals &s) {
                                           return s.refusal == QStringLiteral("Please update Norvale.");
                                         }),
                             kPatienceMs);
    QVERIFY(deskd.hints({}));
    InstalledUpdater::uninstall(updater.get());
  }
};

QTEST_GUILESS_MAIN(DeskdEndToEndTest)
#include "deskd_end_to_end_test.moc"
