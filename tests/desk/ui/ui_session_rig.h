#pragma once

#include "desk/api/api_error.h"
#include "desk/api/desk_api_factory.h"
#include "desk/state/completion.h"
#include "desk/state/keychain_session_store.h"
#include "desk/state/session_controller.h"
#include "desk/ui/start/root.h"
#include "desk/ui/start/startup_loader.h"
#include "event_loop.h"
#include "fake_clock.h"
#include "fake_desk_api.h"
#include "identity/identity_sign_in.h"
#include "kit/morvel_frame_pacer.h"
#include "rpc/grpc_error.h"
#include "session_fake_secure_store.h"
#include "task_helpers.h"
#include "widget_lookup.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

#include <deque>
#include <memory>
#include <variant>
#include <vector>

namespace norvale::test {

// The identity service as the screens meet it: each login takes the next queued answer (a token by
// default) after a turn of the event loop, or waits for release() while held.
class ScriptedIdentity : public IdentityTransport {
public:
  struct Login {
    QString username, password, code;
  };
  using Answer = std::variant<morvel::identity::v1::LoginResponse, GrpcError>;

  std::deque<Answer> answers;
  std::vector<Login> logins;
  QStringList logouts;
  bool hold = false;

  static morvel::identity::v1::LoginResponse token(const QString &token = QStringLiteral("token-1")) {
    morvel::identity::v1::LoginResponse response;
    response.set_token(token.toStdString());
    return response;
  }
  static GrpcError secondFactorRequired() { return GrpcError(16, "Enter the code of your second factor."); }
  static GrpcError secondFactorWrong() { return GrpcError(16, "The second factor code is not valid."); }
  static GrpcError wrongPassword() { return GrpcError(16, "Wrong user name or password."); }

  void release() { released_->complete(); }

  QCoro::Task<morvel::identity::v1::LoginResponse> login(QString username, QString password,
                                                         QString code) override {
    logins.push_back({username, password, code});
    if (hold) {
      co_await Completion::wait(released_);
    }
    co_await turn();
    const Answer answer = answers.empty() ? Answer(token()) : answers.front();
    if (!answers.empty()) {
      answers.pop_front();
    }
    if (const auto *failure = std::get_if<GrpcError>(&answer)) {
      throw *failure;
    }
    co_return std::get<morvel::identity::v1::LoginResponse>(answer);
  }

  QCoro::Task<void> logout(QString token) override {
    logouts << token;
    co_await turn();
  }

private:
  static QCoro::Task<> turn() {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(std::chrono::milliseconds{0});
    co_await timer;
  }

  std::shared_ptr<Completion> released_ = std::make_shared<Completion>();
};

inline morvel::care::v1::DeskSession deskSession(const QString &person, QStringList roles = {"dispatcher"},
                                                 bool canChange = true) {
  morvel::care::v1::DeskSession session;
  session.set_person(person.toStdString());
  for (const QString &role : roles) {
    session.add_roles(role.toStdString());
  }
  session.set_canchange(canChange);
  return session;
}

// The desk side of every restore or sign-in: one FakeDeskApi per attempt, answering getDeskSession
// as told; every other call stays with the test.
struct ScriptedDesk {
  std::variant<morvel::care::v1::DeskSession, ApiError> answer = deskSession(QStringLiteral("dana"));
  std::vector<std::shared_ptr<FakeDeskApi>> apis;
  std::vector<std::function<void()>> expiredCallbacks;

  std::shared_ptr<FakeDeskApi> lastApi() const { return apis.empty() ? nullptr : apis.back(); }

  static DeskApiFactory factory(std::shared_ptr<ScriptedDesk> self) {
    return [self](const Endpoint &, std::function<void()> onExpired) -> std::shared_ptr<DeskApi> {
      auto api = std::make_shared<FakeDeskApi>();
      // The api holds its answerer weakly: the desk holds the api.
      api->onCall = [weakSelf = std::weak_ptr<ScriptedDesk>(self)](FakeDeskCall &call) {
        const std::shared_ptr<ScriptedDesk> self = weakSelf.lock();
        if (!self || call.method() != QLatin1String("getDeskSession")) {
          return;
        }
        if (const auto *session = std::get_if<morvel::care::v1::DeskSession>(&self->answer)) {
          call.reply(*session);
        } else {
          call.fail(std::get<ApiError>(self->answer));
        }
      };
      self->apis.push_back(api);
      self->expiredCallbacks.push_back(std::move(onExpired));
      return api;
    };
  }
};

// Everything a session controller talks to, faked: identity service, desk, keychain and clock.
struct SessionRig {
  std::shared_ptr<ScriptedIdentity> identity = std::make_shared<ScriptedIdentity>();
  std::shared_ptr<ScriptedDesk> desk = std::make_shared<ScriptedDesk>();
  std::shared_ptr<FakeSecureStore> keychain = std::make_shared<FakeSecureStore>();
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();

  // The screens refresh on the next turn of the event loop after each change, so that settle()
  // shows what a person would see without waiting for a frame.
  SessionRig() { MorvelFramePacer::setFrame(Clock::Duration::zero()); }
  SessionRig(const SessionRig &) = delete;
  SessionRig &operator=(const SessionRig &) = delete;
  // The app goes before its rig: what it left waiting on the desk ends as a closed channel ends it.
  ~SessionRig() { cancelAllPending(); }

  // A saved session shown at the desk as `username`, signed in with `signInName` (the same unless given).
  void save(const QString &username, const QString &token = QStringLiteral("saved-token"),
            std::optional<QString> signInName = std::nullopt) {
    keychain->items.insert(
        QString::fromLatin1(KeychainSessionStore::kKey),
        KeychainSessionStore::encode(SavedSession{username, token, true, signInName.value_or(username)}));
  }
  bool saved() const { return keychain->items.contains(QString::fromLatin1(KeychainSessionStore::kKey)); }

  std::unique_ptr<SessionController> controller() const {
    return std::make_unique<SessionController>(ScriptedDesk::factory(desk),
                                               std::make_shared<IdentitySignIn>(identity),
                                               std::make_shared<KeychainSessionStore>(keychain), clock);
  }

  static QCoro::Task<QByteArray> someCa() { co_return QByteArray("-----BEGIN CERTIFICATE-----"); }

  // Start-up parts over the fakes; `loadCa` gives the CA bytes.
  AppParts parts(std::function<QCoro::Task<QByteArray>()> loadCa = &someCa) const {
    AppParts parts;
    parts.loadCa = std::move(loadCa);
    parts.identity = [identity = identity](const QByteArray &) {
      return std::make_shared<IdentitySignIn>(identity);
    };
    parts.deskApis = [desk = desk](const QByteArray &) { return ScriptedDesk::factory(desk); };
    parts.sessionStore = [keychain = keychain] { return std::make_shared<KeychainSessionStore>(keychain); };
    parts.clock = clock;
    return parts;
  }
};

// Runs queued work until quiet, and deletes the screens that were replaced meanwhile (so that a
// lookup by key cannot find a screen on its way out).
inline void settle() {
  drainEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  drainEvents();
}

// Shows `app` at the size of a desk and signs "dana" in; the test ends at once when the desk does
// not open.
inline void showSignedIn(DeskApp &app) {
  app.resize(1320, 820);
  app.show();
  settle();
  auto signedIn = collect(app.session()->signIn(QStringLiteral("dana"), QStringLiteral("pw"), QString()));
  settle();
  if (!*signedIn || app.root()->screen() != Root::Screen::shell) {
    qFatal("the desk did not open");
  }
}

} // namespace norvale::test
