#pragma once

#include "update/app_entry.h"

#include <QtGlobal>
#include <nlohmann/json.hpp>
#include <optional>

namespace norvale {

// A verified manifest. The apps are kept unread: a faulty entry of another app must not refuse
// ours, and ours is read only when asked for.
struct Manifest {
  qint64 seq = 0;
  nlohmann::json apps = nlohmann::json::object();

  // This app's entry, none when the manifest has none (or null) for it. Fails with a
  // ManifestException when the entry cannot be read.
  std::optional<AppEntry> app() const;
};

} // namespace norvale
