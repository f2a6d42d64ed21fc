/*
 * Sends the login and logout calls of AuthService over one shared UpdateChannel. Each method fills
 * a UnaryCall, sets the deadline and any token on its context, makes a stub on the current channel
 * and lets runUnary start and await the call. Failures, including a channel that is already gone,
 * reach the caller as exceptions when the returned task is awaited.
 */
#include "identity/grpc_identity_transport.h"

#include "rpc/grpc_bridge.h"

#include "morvel/identity/v1/auth.grpc.pb.h"

#include <grpcpp/support/status_code_enum.h>

namespace norvale {

namespace {

using morvel::identity::v1::AuthService;
using morvel::identity::v1::LoginRequest;
using morvel::identity::v1::LoginResponse;
using morvel::identity::v1::LogoutRequest;
using morvel::identity::v1::LogoutResponse;

// Asks the UpdateChannel at each call instead of keeping a stub, since it may no longer hold a
// channel. That case carries the same code as an unreachable server, so callers can treat both
// alike.
std::shared_ptr<AuthService::Stub> stubOn(UpdateChannel &channel) {
  std::shared_ptr<grpc::Channel> current = channel.channel();
  if (!current) {
    throw GrpcError(grpc::StatusCode::UNAVAILABLE, "Channel shutdown");
  }
  return AuthService::NewStub(current);
}

} // namespace

GrpcIdentityTransport::GrpcIdentityTransport(std::shared_ptr<UpdateChannel> channel,
                                             std::chrono::milliseconds deadline)
    : channel_(std::move(channel)), deadline_(deadline) {}

void GrpcIdentityTransport::applyOptions(grpc::ClientContext &context,
                                         const std::optional<QString> &token) const {
  // The deadline is a point in time, not a duration: the default 20 seconds start to count here,
  // before the call is sent.
  context.set_deadline(std::chrono::system_clock::now() + deadline_);
  if (token) {
    context.AddMetadata("authorization", "Bearer " + token->toStdString());
  }
}

QCoro::Task<LoginResponse> GrpcIdentityTransport::login(QString username, QString password, QString code) {
  auto call = std::make_shared<UnaryCall<LoginRequest, LoginResponse>>();
  call->request.set_username(username.toStdString());
  call->request.set_password(password.toStdString());
  call->request.set_totp(code.toStdString());
  // Nobody is signed in yet, so no authorization entry is sent.
  applyOptions(call->context, std::nullopt);
  // The starter below shares ownership of the stub, which keeps it alive until the call has been
  // started.
  auto stub = stubOn(*channel_);
  // Lambdas stay out of co_await expressions: GCC 12 destroys such a temporary twice.
  UnaryStarter<LoginRequest, LoginResponse> start = [stub](auto *context, auto *request, auto *reply,
                                                           auto done) {
    stub->async()->Login(context, request, reply, std::move(done));
  };
  QCoro::Task<LoginResponse> reply = runUnary<LoginRequest, LoginResponse>(std::move(call), std::move(start));
  co_return co_await std::move(reply);
}

QCoro::Task<void> GrpcIdentityTransport::logout(QString token) {
  auto call = std::make_shared<UnaryCall<LogoutRequest, LogoutResponse>>();
  applyOptions(call->context, token);
  auto stub = stubOn(*channel_);
  UnaryStarter<LogoutRequest, LogoutResponse> start = [stub](auto *context, auto *request, auto *reply,
                                                             auto done) {
    stub->async()->Logout(context, request, reply, std::move(done));
  };
  QCoro::Task<LogoutResponse> reply =
      runUnary<LogoutRequest, LogoutResponse>(std::move(call), std::move(start));
  co_await std::move(reply);
}

} // namespace norvale
