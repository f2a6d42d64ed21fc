#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace norvale::deskd {

using Bytes = std::vector<unsigned char>;

// Bytes from OpenSSL's CSPRNG; throws when it cannot deliver.
Bytes randomBytes(std::size_t count);
Bytes sha256(std::string_view data);
std::string toBase64(const Bytes &bytes);
// Empty on malformed input.
Bytes fromBase64(std::string_view text);
// URL-safe base64 without padding: what a token looks like on the wire.
std::string toBase64Url(const Bytes &bytes);
// Compares in time that depends only on the length.
bool constantTimeEquals(const Bytes &a, const Bytes &b);
// A password of `length` characters from an alphabet without look-alikes (no 0/O, 1/l/I).
std::string randomPassword(std::size_t length);

} // namespace norvale::deskd
