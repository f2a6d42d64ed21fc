#pragma once

#include <QString>
#include <QtGlobal>
#include <nlohmann/json_fwd.hpp>

namespace norvale {

// The lowest build that may still run.
struct MinimumBuild {
  qint64 build = 0;
  // Shown on the blocking screen; may be empty.
  QString reason;

  // Fails with a ManifestException when "build" is not an integer.
  static MinimumBuild fromJson(const nlohmann::json &object);

  bool operator==(const MinimumBuild &) const = default;
};

} // namespace norvale
