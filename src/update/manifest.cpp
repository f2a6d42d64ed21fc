/*
 * Looks the running app's id up in the manifest's apps object and hands the value found there to
 * AppEntry::fromJson.
 */
#include "update/manifest.h"

#include "update/app_identity.h"
#include "update/manifest_exception.h"
#include "update/manifest_fields.h"
#include "update/manifest_texts.h"

namespace norvale {

std::optional<AppEntry> Manifest::app() const {
  const QString &appId = AppIdentity::current().id;
  // field gives null for a key that is absent, so one test covers both cases.
  const nlohmann::json &value = manifest_fields::field(apps, appId.toStdString().c_str());
  if (value.is_null()) {
    return std::nullopt;
  }
  if (!value.is_object()) {
    throw ManifestException(manifest_texts::entryNotReadable(appId));
  }
  return AppEntry::fromJson(value);
}

} // namespace norvale
