#pragma once

#include <QByteArray>

#include <stdexcept>

namespace norvale {

// The CA bytes cannot be trusted as they are: missing, empty, holding no certificate or a damaged
// one. grpc++ reads empty roots as "trust the system's roots", so such bytes must never reach a
// channel; the app shows that its copy is damaged instead.
class CaCertificateError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// How many PEM certificates the CA bytes hold (every one of them is trusted). Fails with
// CaCertificateError when there is none or when a certificate block does not parse.
int checkCaCertificates(const QByteArray &ca);

} // namespace norvale
