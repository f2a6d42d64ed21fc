#pragma once

#include <QByteArray>
#include <memory>
#include <string>

#include <openssl/types.h>

namespace norvale::release {

// An Ed25519 private key of the update store, kept as a PKCS#8 PEM file that only its owner may
// read (the same format `openssl pkey` reads).
class SigningKey {
public:
  static SigningKey generate();
  // std::runtime_error when the file cannot be read or holds no Ed25519 private key.
  static SigningKey readPem(const std::string &path);

  // Creates the file with mode 600; refuses to replace an existing file, so a key in use is never
  // lost by a second keygen.
  void writePem(const std::string &path) const;

  // The 32 raw bytes of the public key, the form the app's build setting takes (as base64).
  QByteArray publicKey() const;
  // The 64-byte Ed25519 signature of message.
  QByteArray sign(const QByteArray &message) const;

private:
  struct Free {
    void operator()(EVP_PKEY *key) const;
  };
  explicit SigningKey(EVP_PKEY *key) : key_(key) {}

  std::unique_ptr<EVP_PKEY, Free> key_;
};

} // namespace norvale::release
