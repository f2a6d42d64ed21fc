#pragma once

#include "identity/identity_transport.h"
#include "rpc/update_channel.h"

#include <chrono>
#include <memory>
#include <optional>

namespace grpc {
class ClientContext;
}

namespace norvale {

// Deadline of both identity calls.
inline constexpr std::chrono::milliseconds kIdentityCallDeadline = std::chrono::seconds(20);

// The AuthService calls over one channel, owned for the life of the process. Every call makes a
// fresh generated client on the channel.
class GrpcIdentityTransport : public IdentityTransport {
public:
  explicit GrpcIdentityTransport(std::shared_ptr<UpdateChannel> channel,
                                 std::chrono::milliseconds deadline = kIdentityCallDeadline);

  QCoro::Task<morvel::identity::v1::LoginResponse> login(QString username, QString password,
                                                         QString code) override;
  QCoro::Task<void> logout(QString token) override;

private:
  // Deadline, and "authorization" = "Bearer " + token when there is a token.
  void applyOptions(grpc::ClientContext &context, const std::optional<QString> &token) const;

  std::shared_ptr<UpdateChannel> channel_;
  std::chrono::milliseconds deadline_;
};

} // namespace norvale
