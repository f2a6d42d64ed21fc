#pragma once

#include "account_store.h"
#include "clock.h"
#include "token_store.h"
#include "update_hints.h"
#include "watch_hub.h"
#include "work_queue.h"

#include "morvel/identity/v1/auth.grpc.pb.h"

#include <functional>

namespace norvale::deskd {

// The identity service: signs accounts in with password and second factor and ends tokens.
class IdentityService final : public morvel::identity::v1::AuthService::CallbackService {
public:
  // `now` is the clock of sign-ins (locks, codes, tokens); tests pass their own.
  IdentityService(AccountStore &accounts, TokenStore &tokens, WatchHub &hub, UpdateHints &hints,
                  std::function<TimePoint()> now = Clock::now);

  grpc::ServerUnaryReactor *Login(grpc::CallbackServerContext *context,
                                  const morvel::identity::v1::LoginRequest *request,
                                  morvel::identity::v1::LoginResponse *response) override;
  grpc::ServerUnaryReactor *Logout(grpc::CallbackServerContext *context,
                                   const morvel::identity::v1::LogoutRequest *request,
                                   morvel::identity::v1::LogoutResponse *response) override;

  // The check itself, run on a worker because password hashing is deliberately slow.
  grpc::Status login(const morvel::identity::v1::LoginRequest &request,
                     morvel::identity::v1::LoginResponse &response);

private:
  AccountStore &accounts_;
  TokenStore &tokens_;
  WatchHub &hub_;
  UpdateHints &hints_;
  const std::function<TimePoint()> now_;
  WorkQueue hashing_;
};

} // namespace norvale::deskd
