/*
 * Turns a password into a self-describing scrypt string and checks passwords against such strings.
 * Hashing writes the cost factors, salt and key into one line joined by "$"; checking splits that
 * line, bounds the factors, and derives a key again from the stored salt to compare. Both go
 * through the same derivation, which throws when OpenSSL refuses.
 */
#include "password_hash.h"

#include "crypto_util.h"

#include <openssl/evp.h>

#include <charconv>
#include <stdexcept>
#include <vector>

namespace norvale::deskd {

namespace {

constexpr std::string_view kScheme = "scrypt";
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kKeyBytes = 32;
// Refuse stored factors that would make one check take minutes or gigabytes (a damaged or hostile row).
constexpr int kMaxLog2N = 20;
constexpr int kMaxR = 16;
constexpr int kMaxP = 4;

Bytes derive(std::string_view password, const Bytes &salt, int log2n, int r, int p, std::size_t size) {
  const std::uint64_t n = std::uint64_t{1} << log2n;
  // scrypt needs 128 * N * r bytes, plus 128 * r * p; allow twice that.
  const std::uint64_t maxMemory =
      2 * 128 * n * static_cast<std::uint64_t>(r) * static_cast<std::uint64_t>(p + 1);
  Bytes key(size);
  if (EVP_PBE_scrypt(password.data(), password.size(), salt.data(), salt.size(), n,
                     static_cast<std::uint64_t>(r), static_cast<std::uint64_t>(p), maxMemory, key.data(),
                     size) != 1) {
    throw std::runtime_error("password hashing failed");
  }
  return key;
}

// Keeps empty parts, so "a$$b" gives three and an empty text gives one. The parts are views into
// `text` and must not outlive it.
std::vector<std::string_view> split(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const auto end = text.find('$', start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) {
      return parts;
    }
    start = end + 1;
  }
}

// The whole text must be the number: "14x" stops at the x and fails. `out` may already hold an
// out-of-range value when this returns false.
bool parseSmall(std::string_view text, int low, int high, int &out) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return !text.empty() && error == std::errc() && end == text.data() + text.size() && out >= low &&
         out <= high;
}

} // namespace

std::string hashPassword(std::string_view password) {
  const Bytes salt = randomBytes(kSaltBytes);
  const Bytes key = derive(password, salt, kScryptLog2N, kScryptR, kScryptP, kKeyBytes);
  return std::string(kScheme) + "$" + std::to_string(kScryptLog2N) + "$" + std::to_string(kScryptR) + "$" +
         std::to_string(kScryptP) + "$" + toBase64(salt) + "$" + toBase64(key);
}

bool verifyPassword(std::string_view password, std::string_view stored) {
  const auto parts = split(stored);
  int log2n = 0;
  int r = 0;
  int p = 0;
  // The count is checked first because the indexing after it relies on it; the ranges keep the
  // shift in `derive` valid.
  if (parts.size() != 6 || parts[0] != kScheme || !parseSmall(parts[1], 1, kMaxLog2N, log2n) ||
      !parseSmall(parts[2], 1, kMaxR, r) || !parseSmall(parts[3], 1, kMaxP, p)) {
    return false;
  }
  const Bytes salt = fromBase64(parts[4]);
  const Bytes expected = fromBase64(parts[5]);
  if (salt.empty() || expected.empty()) {
    return false;
  }
  // The stored key's length sets how much is derived, so both sides have equal size.
  return constantTimeEquals(derive(password, salt, log2n, r, p, expected.size()), expected);
}

const std::string &decoyPasswordHash() {
  // Made on the first call, which pays for one extra derivation; later calls return the same
  // string.
  static const std::string decoy = hashPassword(toBase64(randomBytes(24)));
  return decoy;
}

} // namespace norvale::deskd
