/*
 * Checks one Ed25519 signature with OpenSSL, keeping a wrong signature, which is a plain false,
 * apart from a failing library, which throws. Key and context are freed by their unique_ptr on
 * both ways out.
 */
#include "update/ed25519.h"

#include <memory>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <stdexcept>
#include <string>

namespace norvale {

namespace {

constexpr int kPublicKeySize = 32;
constexpr int kSignatureSize = 64;

struct PkeyFree {
  void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX *ctx) const { EVP_MD_CTX_free(ctx); }
};

// Reports the oldest queued OpenSSL error and empties the queue, so the rest cannot turn up in a
// later report.
[[noreturn]] void failOpenSsl(const char *what) {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  char detail[256] = {};
  if (code != 0) {
    ERR_error_string_n(code, detail, sizeof detail);
  }
  throw std::runtime_error(std::string("Ed25519 ") + what + " failed" +
                           (code ? std::string(": ") + detail : ""));
}

} // namespace

bool ed25519Verify(const QByteArray &publicKey, const QByteArray &signature, const QByteArray &message) {
  // The calls below are given these fixed sizes, not those of the arrays, so a shorter array would
  // be read past its end.
  if (publicKey.size() != kPublicKeySize || signature.size() != kSignatureSize) {
    return false;
  }
  std::unique_ptr<EVP_PKEY, PkeyFree> key(EVP_PKEY_new_raw_public_key(
      EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(publicKey.constData()),
      kPublicKeySize));
  if (!key) {
    failOpenSsl("key import");
  }
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  if (!ctx) {
    failOpenSsl("context");
  }
  // No digest is named because Ed25519 does its own hashing and takes the message in one call.
  if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
    failOpenSsl("verify init");
  }
  const int result = EVP_DigestVerify(
      ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()), kSignatureSize,
      reinterpret_cast<const unsigned char *>(message.constData()), static_cast<std::size_t>(message.size()));
  // 0 covers every wrong signature, also one under a key that is no point of the curve.
  if (result < 0) {
    failOpenSsl("verify");
  }
  // A rejected signature can leave errors queued, which a later OpenSSL call on this thread could
  // mistake for its own.
  ERR_clear_error();
  return result == 1;
}

} // namespace norvale
