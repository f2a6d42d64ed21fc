#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace norvale::deskd {

// Upper bounds on what a request may carry; anything larger is refused before it is looked at.
constexpr std::size_t kMaxIdLength = 64;
constexpr std::size_t kMaxNameLength = 128;
constexpr std::size_t kMaxPasswordLength = 1024;
constexpr std::size_t kMaxTokenLength = 128;
constexpr std::size_t kMaxQueryLength = 256;
constexpr std::size_t kMaxTextLength = 10000;
// Whole requests are tiny; a bigger message is refused by gRPC before it is parsed.
constexpr int kMaxRequestBytes = 64 * 1024;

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
