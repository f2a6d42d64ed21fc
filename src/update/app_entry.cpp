/*
 * Turns one app's manifest object into an AppEntry, failing when the latest release is not an
 * object but reading an optional part of the wrong type as not given.
 */
#include "update/app_entry.h"

#include "update/manifest_exception.h"
#include "update/manifest_fields.h"
#include "update/manifest_texts.h"

#include <nlohmann/json.hpp>

namespace norvale {

AppEntry AppEntry::fromJson(const nlohmann::json &object) {
  using namespace manifest_fields;
  const nlohmann::json &latest = field(object, "latest");
  if (!latest.is_object()) {
    throw ManifestException(manifest_texts::noLatestRelease());
  }
  const nlohmann::json &minimum = field(object, "minimum");
  const nlohmann::json &withdrawn = field(object, "withdrawn");

  AppEntry entry;
  entry.bundleId = str(object, "bundle_id");
  entry.latest = Release::fromJson(latest);
  // Null or another non-object leaves minimum empty, so decide() applies no lower bound from the
  // manifest.
  if (minimum.is_object()) {
    entry.minimum = MinimumBuild::fromJson(minimum);
  }
  if (withdrawn.is_array()) {
    for (const nlohmann::json &item : withdrawn) {
      // An item that is not an object is skipped without failing the whole entry.
      if (item.is_object()) {
        entry.withdrawn.push_back(Withdrawn{integer(item, "build"), optStr(item, "reason")});
      }
    }
  }
  return entry;
}

} // namespace norvale
