#include "password_hash.h"

#include "crypto_util.h"

#include <openssl/evp.h>

#include <charconv>
#include <stdexcept>

namespace norvale::deskd {

namespace {

constexpr std::string_view kScheme = "pbkdf2-sha256";
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kKeyBytes = 32;
// Refuse stored factors that would make one check take minutes (a corrupted or hostile row).
constexpr int kMaxIterations = 10000000;

Bytes derive(std::string_view password, const Bytes &salt, int iterations, std::size_t size) {
  Bytes key(size);
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                        static_cast<int>(salt.size()), iterations, EVP_sha256(), static_cast<int>(size),
                        key.data()) != 1) {
    throw std::runtime_error("password hashing failed");
  }
  return key;
}

} // namespace

std::string hashPassword(std::string_view password) {
  const Bytes salt = randomBytes(kSaltBytes);
  const Bytes key = derive(password, salt, kPasswordIterations, kKeyBytes);
  return std::string(kScheme) + "$" + std::to_string(kPasswordIterations) + "$" + toBase64(salt) + "$" +
         toBase64(key);
}

bool verifyPassword(std::string_view password, std::string_view stored) {
  const auto first = stored.find('$');
  const auto second = stored.find('$', first + 1);
  const auto third = stored.find('$', second + 1);
  if (first == std::string_view::npos || second == std::string_view::npos ||
      third == std::string_view::npos || stored.substr(0, first) != kScheme) {
    return false;
  }
  int iterations = 0;
  const std::string_view count = stored.substr(first + 1, second - first - 1);
  const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), iterations);
  if (error != std::errc() || end != count.data() + count.size() || iterations < 1 ||
      iterations > kMaxIterations) {
    return false;
  }
  const Bytes salt = fromBase64(stored.substr(second + 1, third - second - 1));
  const Bytes expected = fromBase64(stored.substr(third + 1));
  if (salt.empty() || expected.empty()) {
    return false;
  }
  return constantTimeEquals(derive(password, salt, iterations, expected.size()), expected);
}

const std::string &decoyPasswordHash() {
  static const std::string decoy = hashPassword(toBase64(randomBytes(24)));
  return decoy;
}

} // namespace norvale::deskd
