#include "desk/state/session_controller.h"

#include "desk/api/api_error.h"
#include "desk/state/completion.h"
#include "desk/state/desk_state_log.h"
#include "desk/state/desk_texts.h"
#include "desk/state/detached.h"

#include "norvale/build_settings.h"

#include <grpcpp/support/status_code_enum.h>

#include <QPointer>

#include <exception>
#include <variant>

namespace norvale {

namespace {

ApiError signInRefusal(const IdentityResult &result) {
  if (std::holds_alternative<IdentityRestricted>(result)) {
    return ApiError(grpc::StatusCode::FAILED_PRECONDITION, desk_texts::restricted());
  }
  if (const auto *refused = std::get_if<IdentityRefused>(&result)) {
    return ApiError(grpc::StatusCode::UNAUTHENTICATED,
                    refused->secondFactor ? SessionController::kSecondFactorMessage : refused->message);
  }
  return ApiError(grpc::StatusCode::UNAVAILABLE, desk_texts::identityUnavailable());
}

// The desk's person, else the identity service's display name, else what was typed.
DeskUser signedInUser(const morvel::care::v1::DeskSession &session, const IdentityOk &ok,
                      const QString &typedName) {
  return DeskUser::fromSession(session, ok.displayName.isEmpty() ? typedName : ok.displayName);
}

// Ends the token, giving the identity service at most `limit`. The logout itself runs on when the
// limit passes; it ends quietly whenever the service answers, or with its own deadline.
QCoro::Task<> logoutWithin(std::shared_ptr<IdentitySignIn> identity, QString token,
                           std::shared_ptr<Clock> clock, Clock::Duration limit) {
  const auto done = std::make_shared<Completion>();
  startDetached([](std::shared_ptr<IdentitySignIn> identity, QString token,
                   std::shared_ptr<Completion> done) -> QCoro::Task<> {
    try {
      co_await identity->logout(std::move(token));
    } catch (...) {
      // Ending the token is a courtesy to the identity service; signing out goes on regardless.
    }
    done->complete();
  }(identity, std::move(token), done));
  const std::unique_ptr<ClockTimer> timer = clock->startTimer(limit, [done] { done->complete(); });
  co_await Completion::wait(done);
}

} // namespace

Endpoint SessionController::deskEndpoint() {
  return Endpoint{QString::fromUtf8(build::kDeskHost), build::kDeskPort,
                  QString::fromUtf8(build::kDeskTlsName), false};
}

SessionController::SessionController(DeskApiFactory deskApiFactory, std::shared_ptr<IdentitySignIn> identity,
                                     std::shared_ptr<KeychainSessionStore> store,
                                     std::shared_ptr<Clock> clock, QObject *parent)
    : QObject(parent), deskApiFactory_(std::move(deskApiFactory)), deskEndpoint_(deskEndpoint()),
      identity_(std::move(identity)), store_(std::move(store)), clock_(std::move(clock)) {}

SessionController::~SessionController() = default;

std::function<void()> SessionController::expiredCallback(ApiCell api) {
  return [self = QPointer<SessionController>(this), api = std::move(api)] {
    if (self) {
      self->expired(api->lock().get());
    }
  };
}

std::shared_ptr<DeskApi> SessionController::newDeskApi(const QString &token) {
  const ApiCell cell = std::make_shared<std::weak_ptr<DeskApi>>();
  std::shared_ptr<DeskApi> api = deskApiFactory_(deskEndpoint_, expiredCallback(cell));
  *cell = api;
  api->setToken(token);
  return api;
}

namespace {

// Keeps the workspace alive until its disposal has finished.
QCoro::Task<> disposeOf(std::unique_ptr<Workspace> workspace) {
  co_await workspace->dispose();
}

} // namespace

QCoro::Task<> SessionController::restore() {
  const QPointer<SessionController> self(this);
  busy_ = true;
  restoreError_.reset();
  Q_EMIT changed();
  if (!self) {
    co_return;
  }
  try {
    co_await restoreSaved();
  } catch (...) {
    if (self) {
      busy_ = false;
      Q_EMIT changed();
    }
    throw;
  }
  if (self) {
    busy_ = false;
    Q_EMIT changed();
  }
}

QCoro::Task<> SessionController::restoreSaved() {
  const QPointer<SessionController> self(this);
  const std::shared_ptr<KeychainSessionStore> store = store_;
  const std::optional<SavedSession> saved = co_await store->read();
  if (!self || !saved) {
    co_return;
  }
  // The form is prefilled with the name to sign in with, never with the name shown at the desk.
  lastUsername_ = saved->signInName;

  const std::shared_ptr<DeskApi> api = newDeskApi(saved->token);
  std::exception_ptr failure;
  try {
    const morvel::care::v1::DeskSession session = co_await api->getDeskSession();
    if (!self) {
      api->close();
      co_return;
    }
    open(api, DeskUser::fromSession(session, saved->username));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) {
    co_return;
  }

  api->close();
  const ApiError error = ApiError::from(failure);
  if (!self) {
    co_return;
  }
  if (error.code() == grpc::StatusCode::UNAUTHENTICATED) {
    // The sign-in screen follows with the user name prefilled; the token is simply gone.
    co_await store->clear();
  } else if (error.code() == grpc::StatusCode::PERMISSION_DENIED) {
    co_await store->clear();
    if (self) {
      notice_ = desk_texts::noRole();
    }
  } else {
    // Likely a desk that cannot be reached: the saved session stays for "Try again".
    restoreError_ = error.message();
  }
}

QCoro::Task<> SessionController::signIn(QString username, QString password, QString code) {
  const QPointer<SessionController> self(this);
  const std::shared_ptr<IdentitySignIn> identity = identity_;
  const std::shared_ptr<KeychainSessionStore> store = store_;
  const QString typedName = username.trimmed();

  const QString typedCode = code.trimmed();
  const IdentityResult result = co_await identity->login(typedName, password, typedCode);
  const auto *ok = std::get_if<IdentityOk>(&result);
  if (!ok) {
    throw signInRefusal(result);
  }
  const QString token = ok->token;
  if (!self) {
    co_await identity->logout(token);
    co_return;
  }

  std::shared_ptr<DeskApi> api;
  morvel::care::v1::DeskSession session;
  std::exception_ptr failure;
  try {
    api = newDeskApi(token);
    session = co_await api->getDeskSession();
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure || !self) {
    if (api) {
      api->close();
    }
    // The identity session must not outlive an attempt the desk turned down.
    co_await identity->logout(token);
    if (!failure) {
      co_return;
    }
    const ApiError error = ApiError::from(failure);
    if (error.code() == grpc::StatusCode::PERMISSION_DENIED) {
      throw ApiError(grpc::StatusCode::PERMISSION_DENIED, desk_texts::noRole());
    }
    throw error;
  }

  DeskUser user = signedInUser(session, *ok, typedName);
  lastUsername_ = typedName;
  notice_.reset();
  // Saved under the desk's name for the user, which may differ from what was typed; the typed
  // name is kept beside it for the next sign-in.
  // Named, not a temporary: GCC 12 destroys brace-initialised temporaries of a co_await twice.
  SavedSession record{user.username, token, true, typedName};
  co_await store->write(std::move(record));
  if (!self) {
    api->close();
    co_return;
  }
  open(api, std::move(user));
}

QCoro::Task<> SessionController::signOut() {
  const QPointer<SessionController> self(this);
  signingOut_ = workspace_.get();
  try {
    std::optional<QString> token;
    if (workspace_ && workspace_->api()->token()) {
      token = workspace_->api()->token();
    }
    if (token) {
      co_await logoutWithin(identity_, *token, clock_, kSignOutTimeLimit);
      if (!self) {
        co_return;
      }
    }
    notice_.reset();
    co_await close();
  } catch (...) {
    // Signing out always succeeds from the user's side; nothing here is worth an error message.
    warnSwallowed("Signing out", std::current_exception());
  }
}

QCoro::Task<> SessionController::discardSaved() {
  const QPointer<SessionController> self(this);
  const std::shared_ptr<KeychainSessionStore> store = store_;
  restoreError_.reset();
  co_await store->clear();
  if (self) {
    Q_EMIT changed();
  }
}

void SessionController::open(std::shared_ptr<DeskApi> api, DeskUser user) {
  // Two attempts that both succeeded: the later one wins, the earlier one is disposed properly.
  std::unique_ptr<Workspace> previous = std::move(workspace_);
  const ApiCell cell = std::make_shared<std::weak_ptr<DeskApi>>(api);
  workspace_ = std::make_unique<Workspace>(std::move(api), user, expiredCallback(cell), clock_);
  user_ = std::move(user);
  if (previous) {
    startDetached(disposeOf(std::move(previous)));
  }
  const QPointer<Workspace> opened(workspace_.get());
  Q_EMIT changed();
  // A listener may have signed out already.
  if (opened) {
    opened->start();
  }
}

QCoro::Task<> SessionController::close() {
  const QPointer<SessionController> self(this);
  const std::shared_ptr<KeychainSessionStore> store = store_;
  const std::unique_ptr<Workspace> closing = std::move(workspace_);
  user_.reset();
  // The saved session is gone before anyone learns that the session ended.
  co_await store->clear();
  if (self) {
    Q_EMIT changed();
  }
  if (closing) {
    co_await closing->dispose();
  }
}

void SessionController::expired(const DeskApi *api) {
  // During restore or signIn, before a workspace is open, those operations handle the failure; a
  // late answer of an earlier session speaks for nobody now.
  if (!workspace_ || workspace_->api().get() != api || signingOut_ == workspace_.get()) {
    return;
  }
  notice_ = desk_texts::sessionEnded();
  startDetached(close());
}

} // namespace norvale
