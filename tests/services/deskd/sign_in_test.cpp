// The identity service's sign-in rules on a clock the test moves: locks after repeated failures,
// doubling up to a ceiling, and second-factor codes that count once.
#include "account_store.h"
#include "demo_seed.h"
#include "identity_service.h"
#include "totp.h"

#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

using namespace norvale::deskd;
using morvel::identity::v1::LoginRequest;
using morvel::identity::v1::LoginResponse;

// Drives the identity service's login directly, against demo accounts seeded into a temporary
// folder, and checks which attempts it lets through. The fixture is built once, and the tests
// share its stores, its service and a clock, now_, that only moves forward. State left by one test
// therefore reaches the next, so each sign-in test uses an account of its own.
class SignInTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  std::unique_ptr<AccountStore> accounts_;
  std::unique_ptr<TokenStore> tokens_;
  std::unique_ptr<UpdateHints> hints_;
  WatchHub hub_;
  // Declared after the stores, hub and hints it is built from, so it is destroyed before them.
  std::unique_ptr<IdentityService> identity_;
  std::vector<DemoAccount> demo_;
  TimePoint now_ = fromSeconds(1'900'000'000);

  DemoAccount named(const std::string &username) const {
    for (const DemoAccount &account : demo_) {
      if (account.username == username) {
        return account;
      }
    }
    return {};
  }

  // The username must be a stored one: the lookup result is dereferenced unchecked.
  Bytes secretOf(const std::string &username) { return accounts_->findByUsername(username)->totpSecret; }

  grpc::Status signIn(const std::string &username, const std::string &password, const std::string &code) {
    LoginRequest request;
    request.set_username(username);
    request.set_password(password);
    request.set_totp(code);
    LoginResponse response;
    return identity_->login(request, response);
  }

  // With the right password and the code of the clock's current step.
  bool signsIn(const DemoAccount &account) {
    return signIn(account.username, account.password, totpCode(secretOf(account.username), now_)).ok();
  }

  void fail(const DemoAccount &account, int times) {
    for (int i = 0; i < times; ++i) {
      QCOMPARE(signIn(account.username, "wrong", "").error_code(), grpc::StatusCode::UNAUTHENTICATED);
    }
  }

private Q_SLOTS:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    const DataDir data(dir_.path().toStdString());
    demo_ = seedDemo(data, now_);
    accounts_ = std::make_unique<AccountStore>(data.database());
    tokens_ = std::make_unique<TokenStore>(data.database(), TokenPolicy());
    hints_ = std::make_unique<UpdateHints>(data.database());
    // The lambda reads now_ at each call, so advancing the field moves the service's time without
    // any waiting.
    identity_ =
        std::make_unique<IdentityService>(*accounts_, *tokens_, hub_, *hints_, [this] { return now_; });
  }

  void lockGrowsWithFailures_data() {
    QTest::addColumn<int>("failures");
    QTest::addColumn<int>("seconds");
    QTest::newRow("four are free") << 4 << 0;
    QTest::newRow("the fifth locks") << 5 << 30;
    QTest::newRow("sixth doubles") << 6 << 60;
    QTest::newRow("ninth") << 9 << 480;
    // Doubling from 30 s gives 480 s at nine failures and would give 960 s at ten, so the 900 s
    // ceiling applies.
    QTest::newRow("tenth reaches the ceiling") << 10 << 900;
    // Uncapped, 35 doublings of 30 s would no longer fit in 32 bits.
    QTest::newRow("far beyond stays at it") << 40 << 900;
  }

  void lockGrowsWithFailures() {
    QFETCH(int, failures);
    QFETCH(int, seconds);
    QCOMPARE(lockDuration(failures).count(), seconds);
  }

  void theRightPasswordIsRefusedWhileLockedAndASuccessResetsTheCount() {
    const DemoAccount dana = named("dana");
    fail(dana, 4);
    QVERIFY(signsIn(dana)); // four failures lock nothing, and the success clears them
    now_ += std::chrono::seconds(30);

    fail(dana, 4);
    now_ += std::chrono::seconds(30);
    fail(dana, 1); // the fifth since the success, not the ninth: locked for 30 s
    now_ += std::chrono::seconds(29);
    QVERIFY(!signsIn(dana));
    now_ += std::chrono::seconds(1);
    // With 30 s steps this is the same code that was refused a second earlier, so an attempt
    // during the lock must not use the code up. It also shows that the lock ends at exactly 30 s.
    QVERIFY(signsIn(dana));
    now_ += std::chrono::seconds(30);

    // Each failure after the lock doubles it.
    fail(dana, 5);
    now_ += std::chrono::seconds(30);
    // The fifth failure's lock has just run out, so this sixth one is counted and locks for 60 s:
    // refused at 59, accepted at 60.
    fail(dana, 1);
    now_ += std::chrono::seconds(59);
    QVERIFY(!signsIn(dana));
    now_ += std::chrono::seconds(1);
    QVERIFY(signsIn(dana));
    now_ += std::chrono::seconds(30);
  }

  // RFC 6238 §5.2: the same code within its window is refused like a wrong one; a later step's code
  // is still accepted, an earlier one no longer.
  void aCodeIsAcceptedOnce() {
    const DemoAccount lee = named("lee");
    const Bytes secret = secretOf(lee.username);
    const std::string current = totpCode(secret, now_);
    const std::string previous = totpCode(secret, now_ - kTotpStep);
    const std::string next = totpCode(secret, now_ + kTotpStep);
    QVERIFY(signIn(lee.username, lee.password, current).ok());
    const grpc::Status replay = signIn(lee.username, lee.password, current);
    QCOMPARE(replay.error_code(), grpc::StatusCode::UNAUTHENTICATED);
    // The message must match too, so a caller cannot tell a used code from a wrong one.
    QCOMPARE(replay.error_message(), signIn(lee.username, lee.password, "000000").error_message());
    QVERIFY(!signIn(lee.username, lee.password, previous).ok());
    // Three attempts have failed since the last success, fewer than the five that lock, so this
    // tests the code alone.
    QVERIFY(signIn(lee.username, lee.password, next).ok());
    QVERIFY(!signIn(lee.username, lee.password, next).ok());
  }

  void aCodeUsedInParallelWinsOnce() {
    const DemoAccount vic = named("vic");
    now_ += std::chrono::seconds(300);
    // Computed once before the threads start, so all ten send the same code and now_ is not
    // written while they read it.
    const std::string code = totpCode(secretOf(vic.username), now_);
    constexpr int kParallel = 10;
    std::atomic<int> accepted{0};
    std::vector<std::thread> racers;
    for (int i = 0; i < kParallel; ++i) {
      racers.emplace_back([&] { accepted += signIn(vic.username, vic.password, code).ok() ? 1 : 0; });
    }
    // Joining first makes the count final and keeps the captured locals alive for every thread.
    for (std::thread &racer : racers) {
      racer.join();
    }
    QCOMPARE(accepted.load(), 1);
  }
};

QTEST_GUILESS_MAIN(SignInTest)
#include "sign_in_test.moc"
