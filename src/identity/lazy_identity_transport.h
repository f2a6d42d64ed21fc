#pragma once

#include "identity/identity_transport.h"

#include <functional>
#include <memory>

namespace norvale {

// A transport made on its first call. The real one brings up gRPC (its threads, its TLS context)
// when it is made, which the first screen of the app never needs: the user signs in a while later.
class LazyIdentityTransport : public IdentityTransport {
public:
  using Make = std::function<std::shared_ptr<IdentityTransport>()>;

  explicit LazyIdentityTransport(Make make);

  QCoro::Task<morvel::identity::v1::LoginResponse> login(QString username, QString password,
                                                         QString code) override;
  QCoro::Task<void> logout(QString token) override;

  // Whether the real transport has been made yet.
  bool made() const { return transport_ != nullptr; }

private:
  std::shared_ptr<IdentityTransport> transport();

  Make make_;
  std::shared_ptr<IdentityTransport> transport_;
};

} // namespace norvale
