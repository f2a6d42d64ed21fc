#pragma once

#include "desk/api/desk_api.h"
#include "desk/api/desk_api_factory.h"
#include "desk/api/desk_user.h"
#include "desk/state/keychain_session_store.h"
#include "desk/state/workspace.h"
#include "identity/identity_sign_in.h"
#include "platform/clock.h"
#include "rpc/endpoint.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace norvale {

// The one app-wide owner of "who is signed in": restores the saved session at start, signs in
// through the identity service and the desk, opens and closes the signed-in Workspace, signs out,
// and ends the session when the desk stops accepting its token. Observable: changed() follows
// every change of its public state. Use it from the UI thread only.
class SessionController : public QObject {
  Q_OBJECT

public:
  // Sign-out does not wait longer than this for the identity service to end the token.
  static constexpr std::chrono::seconds kSignOutTimeLimit{3};

  // The refusal that asks for the second factor: a mark that ApiError recognises, never shown (the
  // sign-in screen says what to do in the user's language), so it is not translated.
  static inline const QString kSecondFactorMessage = QStringLiteral("second factor required");

  // The desk service of this build (host, port and TLS name are build settings), always over TLS.
  static Endpoint deskEndpoint();

  // `clock` times the sign-out limit and paces the live watch of every workspace.
  SessionController(DeskApiFactory deskApiFactory, std::shared_ptr<IdentitySignIn> identity,
                    std::shared_ptr<KeychainSessionStore> store,
                    std::shared_ptr<Clock> clock = Clock::system(), QObject *parent = nullptr);
  ~SessionController() override;

  // The open signed-in workspace; set together with user().
  Workspace *workspace() const { return workspace_.get(); }
  const std::optional<DeskUser> &user() const { return user_; }
  // The user name to prefill on the sign-in screen.
  const QString &lastUsername() const { return lastUsername_; }
  // True while restore() runs.
  bool busy() const { return busy_; }
  // Why the last restore failed when the saved session may still be good (typically an
  // unreachable desk); the saved session is kept for another try.
  const std::optional<QString> &restoreError() const { return restoreError_; }
  // The banner of the sign-in screen.
  const std::optional<QString> &notice() const { return notice_; }

  // Opens the saved session, if any. Expected failures become state; only the unforeseen travel on,
  // and busy() is cleared before they do.
  QCoro::Task<> restore();
  // Fails with ApiError: 9 account set-up unfinished, 16 refused (the second factor or the
  // service's words), 14 identity service unreachable, or the desk's own error (7 with the no-role
  // message). A refusal by the desk ends the new identity session before the error is thrown.
  QCoro::Task<> signIn(QString username, QString password, QString code);
  // Never fails.
  QCoro::Task<> signOut();
  // Forgets the saved session after a failed restore; the sign-in screen follows.
  QCoro::Task<> discardSaved();

Q_SIGNALS:
  void changed();

private:
  // Which desk API an expired callback speaks for; filled in once the api exists.
  using ApiCell = std::shared_ptr<std::weak_ptr<DeskApi>>;

  void open(std::shared_ptr<DeskApi> api, DeskUser user);
  QCoro::Task<> close();
  // The desk API `api` reports that its token is no longer accepted. Only the api of the open
  // workspace can end the session, and not while the user signs out: the identity service's
  // logout ends the watch with 16 before it answers.
  void expired(const DeskApi *api);

  // Steps of restore() that may fail in an expected way; restore() keeps `busy` around them.
  QCoro::Task<> restoreSaved();
  std::shared_ptr<DeskApi> newDeskApi(const QString &token);
  std::function<void()> expiredCallback(ApiCell api);

  DeskApiFactory deskApiFactory_;
  Endpoint deskEndpoint_;
  std::shared_ptr<IdentitySignIn> identity_;
  std::shared_ptr<KeychainSessionStore> store_;
  std::shared_ptr<Clock> clock_;

  std::unique_ptr<Workspace> workspace_;
  std::optional<DeskUser> user_;
  QString lastUsername_;
  bool busy_ = false;
  std::optional<QString> restoreError_;
  std::optional<QString> notice_;
  // The workspace whose sign-out is under way.
  QPointer<Workspace> signingOut_;
};

} // namespace norvale
