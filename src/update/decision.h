#pragma once

#include "update/app_entry.h"
#include "update/release.h"

#include <QString>
#include <QtGlobal>
#include <optional>

namespace norvale {

struct AppIdentity;

enum class UpdateNeed { none, optional, mandatory };

// What the app should do about updating. The default is the decision before anything is known.
struct UpdateDecision {
  UpdateNeed need = UpdateNeed::none;
  // Empty unless the need is mandatory; then the sentence on the blocking screen.
  QString reason;
  // What would be installed; a mandatory decision may have none yet.
  std::optional<Release> release;

  bool operator==(const UpdateDecision &) const = default;
};

// The update judgement from the running build, this app's manifest entry and the last server
// signals. Only the first reason counts: manifest minimum, then withdrawal, then server minimum,
// then refusal.
UpdateDecision decide(const AppIdentity &identity, const std::optional<AppEntry> &entry,
                      std::optional<qint64> serverMinimum, const std::optional<QString> &refusal);

} // namespace norvale
