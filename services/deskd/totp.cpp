/*
 * Derives six-digit codes from a shared secret and checks codes against it. Time is cut into
 * numbered steps; a step's number is the HMAC message, and the digest is reduced to six digits.
 * Checking computes the codes of the steps around the current one again and compares them, so it
 * needs just the secret and a clock, with no stored state.
 */
#include "totp.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

namespace norvale::deskd {

namespace {

std::string codeForCounter(const Bytes &secret, std::uint64_t counter) {
  // The counter goes in big-endian, filled from the last byte: 258 ends in the bytes 1, 2.
  std::array<unsigned char, 8> message{};
  for (int i = 7; i >= 0; --i) {
    message[static_cast<std::size_t>(i)] = static_cast<unsigned char>(counter & 0xff);
    counter >>= 8;
  }
  std::array<unsigned char, EVP_MAX_MD_SIZE> mac{};
  unsigned int size = 0;
  if (HMAC(EVP_sha1(), secret.data(), static_cast<int>(secret.size()), message.data(), message.size(),
           mac.data(), &size) == nullptr ||
      size < 20) {
    throw std::runtime_error("hmac failed");
  }
  // The low four bits give 0 to 15, so the four bytes read end at index 18 at most, inside the 20
  // bytes of SHA-1.
  const unsigned offset = mac[size - 1] & 0x0f;
  const std::uint32_t binary = (static_cast<std::uint32_t>(mac[offset] & 0x7f) << 24) |
                               (static_cast<std::uint32_t>(mac[offset + 1]) << 16) |
                               (static_cast<std::uint32_t>(mac[offset + 2]) << 8) |
                               static_cast<std::uint32_t>(mac[offset + 3]);
  char digits[8];
  // Zero padding keeps the length at six, which totpStepOf() requires: 5000042 becomes "000042".
  std::snprintf(digits, sizeof digits, "%06u", binary % 1000000u);
  return digits;
}

} // namespace

std::int64_t totpStepAt(std::chrono::system_clock::time_point at) {
  return std::chrono::duration_cast<std::chrono::seconds>(at.time_since_epoch()).count() / kTotpStep.count();
}

std::string totpCodeOfStep(const Bytes &secret, std::int64_t step) {
  return codeForCounter(secret, static_cast<std::uint64_t>(step));
}

std::string totpCode(const Bytes &secret, std::chrono::system_clock::time_point at) {
  return totpCodeOfStep(secret, totpStepAt(at));
}

std::optional<std::int64_t> totpStepOf(const Bytes &secret, std::string_view code,
                                       std::chrono::system_clock::time_point now) {
  if (code.size() != 6 || secret.empty()) {
    return std::nullopt;
  }
  // At 95 s the step is 3, so the codes of steps 2, 3 and 4 are tried.
  const std::int64_t step = totpStepAt(now);
  std::optional<std::int64_t> matched;
  // Every candidate is computed, so the time taken does not tell which step matched. Should two steps
  // share a code, the later one counts.
  for (std::int64_t delta = -kTotpDriftSteps; delta <= kTotpDriftSteps; ++delta) {
    const std::string candidate = codeForCounter(secret, static_cast<std::uint64_t>(step + delta));
    const Bytes a(candidate.begin(), candidate.end());
    const Bytes b(code.begin(), code.end());
    if (constantTimeEquals(a, b)) {
      matched = step + delta;
    }
  }
  return matched;
}

bool verifyTotp(const Bytes &secret, std::string_view code, std::chrono::system_clock::time_point now) {
  return totpStepOf(secret, code, now).has_value();
}

Bytes newTotpSecret() {
  return randomBytes(20);
}

} // namespace norvale::deskd
