#pragma once

#include <string>
#include <string_view>

namespace norvale::deskd {

// scrypt (memory-hard) with N = 2^14, r = 8, p = 1: 16 MiB and about 0.1 s per check, the
// "interactive login" level of scrypt's author and of libsodium. A random 16-byte salt and a 32-byte
// key, stored as "scrypt$LOG2N$R$P$SALT$KEY" (base64) so that a later build can raise the factor
// and still read old hashes.
constexpr int kScryptLog2N = 14;
constexpr int kScryptR = 8;
constexpr int kScryptP = 1;

std::string hashPassword(std::string_view password);
// False for a wrong password and for a stored value it cannot read.
bool verifyPassword(std::string_view password, std::string_view stored);
// A valid hash of a password nobody knows: checked for unknown user names so that they cost the
// same time as known ones.
const std::string &decoyPasswordHash();

} // namespace norvale::deskd
