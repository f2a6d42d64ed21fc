#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace norvale::deskd {

// Upper bounds on what a request may carry; anything larger is refused before it is looked at.
// Texts are counted in characters (Unicode code points), as the people who type them count; ids and
// secrets, which are ours and plain ASCII, in bytes.
constexpr std::size_t kMaxIdLength = 64;
constexpr std::size_t kMaxNameLength = 128;
constexpr std::size_t kMaxPasswordLength = 1024;
constexpr std::size_t kMaxTokenLength = 128;
constexpr std::size_t kMaxQueryLength = 256;
constexpr std::size_t kMaxTextLength = 10000;
// Whole requests are tiny; a bigger message is refused by gRPC before it is parsed.
constexpr int kMaxRequestBytes = 64 * 1024;

// Characters of a UTF-8 text: every byte that does not continue a sequence starts one. Protobuf has
// already refused strings that are not UTF-8.
inline std::size_t characterCount(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) {
    count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  }
  return count;
}

// Whether a text has more than `limit` characters; a text of at most `limit` bytes never has.
inline bool longerThan(std::string_view text, std::size_t limit) {
  return text.size() > limit && characterCount(text) > limit;
}

// Without leading and trailing white space.
inline std::string trimmed(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n\f\v";
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) {
    return {};
  }
  const auto last = text.find_last_not_of(kSpace);
  return std::string(text.substr(first, last - first + 1));
}

} // namespace norvale::deskd
