/*
 * Wraps OpenSSL's random generator, SHA-256 and base64 for byte vectors, and builds tokens' text
 * form and passwords on top of them. Generator and digest failures throw, so callers never go on
 * with unfilled bytes; malformed base64 gives an empty result instead.
 */
#include "crypto_util.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace norvale::deskd {

Bytes randomBytes(std::size_t count) {
  Bytes out(count);
  if (count > 0 && RAND_bytes(out.data(), static_cast<int>(count)) != 1) {
    throw std::runtime_error("random generator failed");
  }
  return out;
}

Bytes sha256(std::string_view data) {
  Bytes out(32);
  unsigned int size = 0;
  if (EVP_Digest(data.data(), data.size(), out.data(), &size, EVP_sha256(), nullptr) != 1 || size != 32) {
    throw std::runtime_error("sha256 failed");
  }
  return out;
}

std::string toBase64(const Bytes &bytes) {
  // Every started group of 3 bytes takes 4 characters: 5 bytes give 8. The encoder also writes a
  // closing zero, which lands on the string's own terminator.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char *>(out.data()), bytes.data(),
                                      static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(written));
  return out;
}

Bytes fromBase64(std::string_view text) {
  // Padded base64 comes in groups of four. Empty text gives the same empty result as malformed
  // text, so callers cannot tell them apart.
  if (text.empty() || text.size() % 4 != 0) {
    return {};
  }
  Bytes out(3 * text.size() / 4);
  const int written = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char *>(text.data()),
                                      static_cast<int>(text.size()));
  if (written < 0) {
    return {};
  }
  // EVP_DecodeBlock counts padding as zero bytes.
  std::size_t size = static_cast<std::size_t>(written);
  for (std::size_t i = text.size(); i > 0 && text[i - 1] == '='; --i) {
    --size;
  }
  out.resize(size);
  return out;
}

std::string toBase64Url(const Bytes &bytes) {
  std::string text = toBase64(bytes);
  while (!text.empty() && text.back() == '=') {
    text.pop_back();
  }
  for (char &c : text) {
    if (c == '+') {
      c = '-';
    } else if (c == '/') {
      c = '_';
    }
  }
  return text;
}

bool constantTimeEquals(const Bytes &a, const Bytes &b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string randomPassword(std::size_t length) {
  static constexpr std::string_view kAlphabet = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::string out;
  out.reserve(length);
  while (out.size() < length) {
    // Rejection sampling keeps every character equally likely.
    for (unsigned char byte : randomBytes(length)) {
      // The alphabet has 57 characters, so the limit is 228 and each character stands for exactly
      // 4 byte values. Bytes from 228 up are skipped, which can leave the password short; the
      // outer loop then draws again.
      const unsigned limit = 256 - 256 % kAlphabet.size();
      if (byte < limit && out.size() < length) {
        out.push_back(kAlphabet[byte % kAlphabet.size()]);
      }
    }
  }
  return out;
}

} // namespace norvale::deskd
