/*
 * Turns the outcome of identity calls into plain values, so callers need no exception handling.
 * login awaits the transport, sorts a failure through failureResult, and ends the token of an
 * account that may not go on yet before it reports that state. logout tries to end the token and
 * merely logs a failure. The client built by grpc holds a lazy transport, so creating it opens no
 * channel.
 */
#include "identity/identity_sign_in.h"

#include "identity/grpc_identity_transport.h"
#include "identity/identity_channel.h"
#include "identity/identity_log.h"
#include "identity/lazy_identity_transport.h"
#include "rpc/grpc_error.h"
#include "rpc/grpc_status_text.h"

#include <grpcpp/support/status_code_enum.h>

namespace norvale {

namespace {

// Rethrows the stored exception to sort it by type. A GrpcError counts as a refusal unless its
// code means unreachable or too late; an exception of another type reads as unavailable.
IdentityResult failureResult(const std::exception_ptr &failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const GrpcError &error) {
    if (error.code() == grpc::StatusCode::UNAVAILABLE ||
        error.code() == grpc::StatusCode::DEADLINE_EXCEEDED) {
      return IdentityUnavailable{};
    }
    const QString message = QString::fromStdString(error.message());
    // An empty message gives way to the name of the code, so code 5 without text shows
    // "NOT_FOUND". The second-factor test still gets the message as it came.
    return IdentityRefused{message.isEmpty() ? grpcCodeName(error.code()) : message,
                           isSecondFactorRefusal(error.code(), message)};
  } catch (...) {
    return IdentityUnavailable{};
  }
}

} // namespace

IdentitySignIn::IdentitySignIn(std::shared_ptr<IdentityTransport> transport)
    : transport_(std::move(transport)) {}

std::shared_ptr<IdentitySignIn> IdentitySignIn::grpc(const QByteArray &ca) {
  return grpc(ca, identityEndpoint());
}

std::shared_ptr<IdentitySignIn> IdentitySignIn::grpc(const QByteArray &ca, const Endpoint &endpoint) {
  // The channel (and gRPC itself) comes up at the first sign-in, not while the app starts.
  return std::make_shared<IdentitySignIn>(std::make_shared<LazyIdentityTransport>([ca, endpoint] {
    return std::make_shared<GrpcIdentityTransport>(createIdentityChannel(ca, endpoint));
  }));
}

QCoro::Task<IdentityResult> IdentitySignIn::login(QString username, QString password, QString code) {
  // The transport outlives this call even if the client does not.
  const std::shared_ptr<IdentityTransport> transport = transport_;
  morvel::identity::v1::LoginResponse response;
  // Keeps the exception past the end of its handler, to be sorted below.
  std::exception_ptr failure;
  try {
    response = co_await transport->login(std::move(username), std::move(password), std::move(code));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    co_return failureResult(failure);
  }
  // Either flag is enough. A failure to end the token is logged and goes no further, so the caller
  // gets IdentityRestricted in both cases and never sees this token.
  if (response.mustchangepassword() || response.needsenrolment()) {
    try {
      co_await transport->logout(QString::fromStdString(response.token()));
    } catch (const std::exception &error) {
      // The token would lapse anyway; the account's state is what the user must learn about.
      qCWarning(identityLog) << "Ending the token of an unfinished account failed:" << error.what();
    } catch (...) {
      qCWarning(identityLog) << "Ending the token of an unfinished account failed.";
    }
    co_return IdentityRestricted{};
  }
  co_return IdentityOk{QString::fromStdString(response.token()),
                       std::chrono::seconds(response.idletimeoutseconds()),
                       QString::fromStdString(response.person().displayname())};
}

QCoro::Task<void> IdentitySignIn::logout(QString token) {
  const std::shared_ptr<IdentityTransport> transport = transport_;
  try {
    co_await transport->logout(std::move(token));
  } catch (const std::exception &error) {
    // Signing out goes on regardless; the token lapses on its own.
    qCWarning(identityLog) << "Ending the token failed:" << error.what();
  } catch (...) {
    qCWarning(identityLog) << "Ending the token failed.";
  }
}

} // namespace norvale
