/*
 * Reads a MinimumBuild from JSON: build is required, while a missing or non-text reason becomes
 * the empty text.
 */
#include "update/minimum_build.h"

#include "update/manifest_fields.h"

#include <nlohmann/json.hpp>

namespace norvale {

MinimumBuild MinimumBuild::fromJson(const nlohmann::json &object) {
  using namespace manifest_fields;
  MinimumBuild minimum;
  minimum.build = integer(object, "build");
  minimum.reason = optStr(object, "reason");
  return minimum;
}

} // namespace norvale
