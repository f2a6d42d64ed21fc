/*
 * Puts off making the real transport until login or logout is first called, then forwards that
 * call and later ones to it.
 */
#include "identity/lazy_identity_transport.h"

namespace norvale {

LazyIdentityTransport::LazyIdentityTransport(Make make) : make_(std::move(make)) {}

std::shared_ptr<IdentityTransport> LazyIdentityTransport::transport() {
  // If the factory throws, nothing is stored: the error surfaces through the calling task and the
  // next call tries again.
  if (!transport_) {
    transport_ = make_();
  }
  return transport_;
}

QCoro::Task<morvel::identity::v1::LoginResponse>
LazyIdentityTransport::login(QString username, QString password, QString code) {
  // The real transport outlives this call even if this one does not.
  const std::shared_ptr<IdentityTransport> real = transport();
  auto calling = real->login(std::move(username), std::move(password), std::move(code));
  co_return co_await std::move(calling);
}

QCoro::Task<void> LazyIdentityTransport::logout(QString token) {
  const std::shared_ptr<IdentityTransport> real = transport();
  auto calling = real->logout(std::move(token));
  co_await std::move(calling);
}

} // namespace norvale
