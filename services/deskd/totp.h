#pragma once

#include "crypto_util.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace norvale::deskd {

// Time-based one-time codes: HMAC-SHA1, 30-second steps, six digits.
constexpr std::chrono::seconds kTotpStep{30};
// Steps before and after the current one that still count, for clocks that drift a little.
constexpr int kTotpDriftSteps = 1;

std::string totpCode(const Bytes &secret, std::chrono::system_clock::time_point at);
// The code of one time step (counted in kTotpStep from the epoch).
std::string totpCodeOfStep(const Bytes &secret, std::int64_t step);
std::int64_t totpStepAt(std::chrono::system_clock::time_point at);
// The time step whose code this is, within the drift allowed around `now`; none for a wrong code.
std::optional<std::int64_t> totpStepOf(const Bytes &secret, std::string_view code,
                                       std::chrono::system_clock::time_point now);
bool verifyTotp(const Bytes &secret, std::string_view code, std::chrono::system_clock::time_point now);
// A new 160-bit secret, the size the algorithm's reference uses with SHA-1.
Bytes newTotpSecret();

} // namespace norvale::deskd
