#pragma once

#include <QByteArray>
#include <optional>
#include <string_view>

namespace norvale {

// Standard base64 (RFC 4648, "+" and "/"), read strictly: the length is a multiple of four, "=" only
// as one or two final padding characters, and no other character outside the alphabet (no white
// space, no URL-safe letters). Anything else is none.
std::optional<QByteArray> decodeStrictBase64(std::string_view text);

} // namespace norvale
