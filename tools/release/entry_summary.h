#pragma once

#include "update/manifest.h"

#include <QString>

namespace norvale::release {

// A verified manifest's entry for this app, in a few readable lines.
QString entrySummary(const Manifest &manifest, const std::optional<AppEntry> &entry);

} // namespace norvale::release
