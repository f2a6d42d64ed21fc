#pragma once

#include "morvel/identity/v1/auth.pb.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace norvale {

// The two AuthService calls. Both run on the UI thread and fail with the GrpcError of the call
// (see rpc/grpc_error.h); unit tests replace this with a fake.
class IdentityTransport {
public:
  virtual ~IdentityTransport() = default;

  virtual QCoro::Task<morvel::identity::v1::LoginResponse> login(QString username, QString password,
                                                                 QString code) = 0;
  // Ends the token.
  virtual QCoro::Task<void> logout(QString token) = 0;
};

} // namespace norvale
