#pragma once

#include "account_store.h"
#include "clock.h"
#include "token_store.h"
#include "unary_call.h"
#include "update_hints.h"
#include "watch_hub.h"
#include "work_queue.h"

#include "morvel/identity/v1/auth.grpc.pb.h"

#include <functional>

namespace norvale::deskd {

// The identity service: signs accounts in with password and second factor and ends tokens. Both
// methods read their requests themselves (see UnaryCall).
class IdentityService final : public morvel::identity::v1::AuthService::CallbackService {
public:
  // `now` is the clock of sign-ins (locks, codes, tokens); tests pass their own.
  IdentityService(AccountStore &accounts, TokenStore &tokens, WatchHub &hub, UpdateHints &hints,
                  std::function<TimePoint()> now = Clock::now);

  // The check itself, run on a worker because password hashing is deliberately slow.
  grpc::Status login(const morvel::identity::v1::LoginRequest &request,
                     morvel::identity::v1::LoginResponse &response);

private:
  using LoginCall = UnaryCall<morvel::identity::v1::LoginRequest, morvel::identity::v1::LoginResponse>;
  using LogoutCall = UnaryCall<morvel::identity::v1::LogoutRequest, morvel::identity::v1::LogoutResponse>;

  void startLogin(std::shared_ptr<LoginCall> call);
  void logout(std::shared_ptr<LogoutCall> call);

  AccountStore &accounts_;
  TokenStore &tokens_;
  WatchHub &hub_;
  UpdateHints &hints_;
  const std::function<TimePoint()> now_;
  WorkQueue hashing_;
};

} // namespace norvale::deskd
