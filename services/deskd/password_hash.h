#pragma once

#include <string>
#include <string_view>

namespace norvale::deskd {

// PBKDF2-HMAC-SHA256 at 600 000 iterations, a random 16-byte salt and a 32-byte key, stored as
// "pbkdf2-sha256$ITERATIONS$SALT$KEY" (base64) so that a later build can raise the factor and
// still read old hashes.
constexpr int kPasswordIterations = 600000;

std::string hashPassword(std::string_view password);
// False for a wrong password and for a stored value it cannot read.
bool verifyPassword(std::string_view password, std::string_view stored);
// A valid hash of a password nobody knows: checked for unknown user names so that they cost the
// same time as known ones.
const std::string &decoyPasswordHash();

} // namespace norvale::deskd
