#pragma once

#include "identity/identity_result.h"
#include "identity/identity_transport.h"
#include "rpc/endpoint.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

namespace norvale {

// The client of the identity service: turns credentials into a bearer token and ends it again.
// Neither operation ever fails. Made once at start; holds no per-user state.
class IdentitySignIn {
public:
  explicit IdentitySignIn(std::shared_ptr<IdentityTransport> transport);

  // The real client: a channel to the identity endpoint trusting only the CA bytes, wrapped in a
  // GrpcIdentityTransport, both made at the first call. Without an endpoint, the identity endpoint
  // of this build.
  static std::shared_ptr<IdentitySignIn> grpc(const QByteArray &ca);
  static std::shared_ptr<IdentitySignIn> grpc(const QByteArray &ca, const Endpoint &endpoint);

  // The caller passes the user name and code already trimmed. A restricted account's token is
  // logged out before IdentityRestricted is yielded.
  QCoro::Task<IdentityResult> login(QString username, QString password, QString code);

  // Ends the token; any failure is swallowed.
  QCoro::Task<void> logout(QString token);

private:
  std::shared_ptr<IdentityTransport> transport_;
};

} // namespace norvale
