#include "update/decision.h"

#include "update/app_identity.h"

namespace norvale {

namespace {

std::optional<QString> mandatoryReason(qint64 build, const std::optional<AppEntry> &entry,
                                       std::optional<qint64> serverMinimum,
                                       const std::optional<QString> &refusal) {
  if (entry && entry->minimum && entry->minimum->build > build) {
    if (!entry->minimum->reason.isEmpty()) {
      return entry->minimum->reason;
    }
    return QStringLiteral("This version is no longer supported (build %1, minimum %2).")
        .arg(build)
        .arg(entry->minimum->build);
  }
  if (entry) {
    for (const Withdrawn &item : entry->withdrawn) {
      if (item.build == build) {
        if (!item.reason.isEmpty()) {
          return item.reason;
        }
        return QStringLiteral("This version (build %1) has been withdrawn.").arg(build);
      }
    }
  }
  if (serverMinimum && *serverMinimum > build) {
    return QStringLiteral("The server requires build %1 or newer (this is build %2).")
        .arg(*serverMinimum)
        .arg(build);
  }
  if (refusal) {
    return refusal->isEmpty() ? QStringLiteral("The server refused this version.") : *refusal;
  }
  return std::nullopt;
}

} // namespace

UpdateDecision decide(const AppIdentity &identity, const std::optional<AppEntry> &entry,
                      std::optional<qint64> serverMinimum, const std::optional<QString> &refusal) {
  const qint64 build = identity.build;
  std::optional<Release> candidate;
  if (entry && entry->latest.build > build) {
    candidate = entry->latest;
  }
  if (auto reason = mandatoryReason(build, entry, serverMinimum, refusal)) {
    return UpdateDecision{UpdateNeed::mandatory, std::move(*reason), std::move(candidate)};
  }
  if (candidate) {
    return UpdateDecision{UpdateNeed::optional, QString(), std::move(candidate)};
  }
  return UpdateDecision{};
}

} // namespace norvale
