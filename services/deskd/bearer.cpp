/*
 * Reads the bearer token from a call's metadata, refusing a repeated authorization entry instead
 * of choosing one.
 */
#include "bearer.h"

#include <algorithm>
#include <cctype>

namespace norvale::deskd {

std::optional<std::string> bearerToken(const grpc::ServerContextBase &context) {
  const auto &metadata = context.client_metadata();
  const auto entry = metadata.find("authorization");
  if (entry == metadata.end() || metadata.count("authorization") != 1) {
    return std::nullopt;
  }
  const std::string value(entry->second.data(), entry->second.size());
  constexpr std::string_view kScheme = "bearer ";
  // The scheme matches in any letter case and includes its space; a value with nothing after that
  // is refused too.
  if (value.size() <= kScheme.size() ||
      !std::equal(kScheme.begin(), kScheme.end(), value.begin(),
                  [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); })) {
    return std::nullopt;
  }
  return value.substr(kScheme.size());
}

} // namespace norvale::deskd
