#pragma once

#include "update/minimum_build.h"
#include "update/release.h"
#include "update/withdrawn.h"

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

namespace norvale {

// What the manifest says about one app.
struct AppEntry {
  QString bundleId;
  Release latest;
  std::optional<MinimumBuild> minimum;
  // In document order.
  std::vector<Withdrawn> withdrawn;

  // Fails with a ManifestException; the order of the checks decides the message.
  static AppEntry fromJson(const nlohmann::json &object);

  bool operator==(const AppEntry &) const = default;
};

} // namespace norvale
