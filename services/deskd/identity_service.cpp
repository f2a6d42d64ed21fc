#include "identity_service.h"

#include "bearer.h"
#include "messages.h"
#include "password_hash.h"
#include "text_limits.h"
#include "totp.h"

#include <iostream>

namespace norvale::deskd {

using namespace morvel::identity::v1;

namespace {

// Two hashes at a time keep the other core free for desk calls; a burst of more than
// kMaxPendingSignIns waiting sign-ins is refused at once.
constexpr std::size_t kHashingWorkers = 2;
constexpr std::size_t kMaxPendingSignIns = 64;

grpc::Status refused() {
  return grpc::Status(grpc::StatusCode::UNAUTHENTICATED, messages::kSignInRefused);
}

} // namespace

IdentityService::IdentityService(AccountStore &accounts, TokenStore &tokens, WatchHub &hub,
                                 UpdateHints &hints, std::function<TimePoint()> now)
    : accounts_(accounts), tokens_(tokens), hub_(hub), hints_(hints), now_(std::move(now)),
      hashing_(kHashingWorkers, kMaxPendingSignIns) {
  // By their place in the service definition.
  MarkMethodRawCallback(0, LoginCall::handler([this](auto call) { startLogin(std::move(call)); }));
  MarkMethodRawCallback(1, LogoutCall::handler([this](auto call) { logout(std::move(call)); }));
}

void IdentityService::startLogin(std::shared_ptr<LoginCall> call) {
  try {
    if (grpc::Status gate = hints_.apply(*call->context); !gate.ok()) {
      LoginCall::finish(std::move(call), gate);
      return;
    }
  } catch (const std::exception &error) {
    std::cerr << "norvale-deskd: sign-in failed: " << error.what() << std::endl;
    LoginCall::finish(std::move(call), grpc::Status(grpc::StatusCode::INTERNAL, messages::kInternal));
    return;
  }
  const bool queued = hashing_.post([this, call] {
    // A caller that gave up while waiting (deadline, cancel) costs no hashing: a burst of abandoned
    // sign-ins does not hold up the ones behind it.
    if (call->context->IsCancelled()) {
      LoginCall::finish(call, grpc::Status::CANCELLED);
      return;
    }
    grpc::Status status;
    try {
      status = login(call->request, call->response);
    } catch (const std::exception &error) {
      std::cerr << "norvale-deskd: sign-in failed: " << error.what() << std::endl;
      status = grpc::Status(grpc::StatusCode::INTERNAL, messages::kInternal);
    }
    LoginCall::finish(call, status);
  });
  if (!queued) {
    LoginCall::finish(std::move(call),
                      grpc::Status(grpc::StatusCode::RESOURCE_EXHAUSTED, messages::kTooManySignIns));
  }
}

grpc::Status IdentityService::login(const LoginRequest &request, LoginResponse &response) {
  const std::string username = trimmed(request.username());
  const std::string code = trimmed(request.totp());
  if (username.empty() || request.password().empty()) {
    return grpc::Status(grpc::StatusCode::INVALID_ARGUMENT, messages::kBadSignInRequest);
  }
  if (longerThan(username, kMaxNameLength) || request.password().size() > kMaxPasswordLength ||
      code.size() > kMaxNameLength) {
    return refused();
  }
  const TimePoint now = now_();
  const auto account = accounts_.findByUsername(username);
  if (!account) {
    // Costs what a known account costs, so the time taken does not reveal which names exist.
    verifyPassword(request.password(), decoyPasswordHash());
    return refused();
  }
  const bool passwordOk = verifyPassword(request.password(), account->passwordHash);
  if (account->lockedUntil > toSeconds(now)) {
    // While locked, even the right password is refused, so guessing on gains nothing.
    return refused();
  }
  if (!passwordOk) {
    accounts_.recordFailure(account->id, now);
    return refused();
  }
  if (!account->needsEnrolment()) {
    if (code.empty()) {
      return grpc::Status(grpc::StatusCode::UNAUTHENTICATED, messages::kSecondFactorRequired);
    }
    // A code counts once (RFC 6238 §5.2): a replay is refused like a wrong code.
    const auto step = totpStepOf(account->totpSecret, code, now);
    if (!step || !accounts_.claimTotpStep(account->id, *step)) {
      accounts_.recordFailure(account->id, now);
      return grpc::Status(grpc::StatusCode::UNAUTHENTICATED, messages::kSecondFactorWrong);
    }
  }
  accounts_.recordSuccess(account->id, now);
  const bool restricted = account->mustChangePassword || account->needsEnrolment();
  const IssuedToken issued = tokens_.issue(account->id, !restricted, now);

  response.set_token(issued.token);
  response.set_idletimeoutseconds(tokens_.policy().idleTimeout.count());
  response.mutable_absoluteexpiresat()->set_seconds(toSeconds(issued.expiresAt));
  response.set_mustchangepassword(account->mustChangePassword);
  response.set_needsenrolment(account->needsEnrolment());
  Person *person = response.mutable_person();
  person->set_id(account->id);
  person->set_username(account->username);
  person->set_displayname(account->displayName);
  person->set_state(PERSON_STATE_ACTIVE);
  person->set_mustchangepassword(account->mustChangePassword);
  person->set_secondfactorenrolled(!account->needsEnrolment());
  person->mutable_createdat()->set_seconds(account->createdAt);
  person->mutable_lastsigninat()->set_seconds(toSeconds(now));
  person->set_version(1);
  return grpc::Status::OK;
}

void IdentityService::logout(std::shared_ptr<LogoutCall> call) {
  grpc::CallbackServerContext *context = call->context;
  grpc::Status status;
  try {
    status = hints_.apply(*context);
    if (status.ok()) {
      const auto token = bearerToken(*context);
      if (!token) {
        status = grpc::Status(grpc::StatusCode::UNAUTHENTICATED, messages::kSignInFirst);
      } else if (token->size() <= kMaxTokenLength) {
        // Ending an unknown or already ended token is not an error: the outcome is the same.
        const Bytes hash = TokenStore::hashOf(*token);
        tokens_.revoke(hash);
        hub_.endToken(hash);
      }
    }
  } catch (const std::exception &error) {
    std::cerr << "norvale-deskd: sign-out failed: " << error.what() << std::endl;
    status = grpc::Status(grpc::StatusCode::INTERNAL, messages::kInternal);
  }
  LogoutCall::finish(std::move(call), status);
}

} // namespace norvale::deskd
