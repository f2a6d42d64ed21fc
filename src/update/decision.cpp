/*
 * Judges whether the running build may go on, can be updated or must be replaced. decide picks the
 * release to install and asks mandatoryReason for a sentence; getting one makes the update
 * mandatory, even with no release to offer.
 */
#include "update/decision.h"

#include "update/app_identity.h"
#include "update/updater_texts.h"

namespace norvale {

namespace {

std::optional<QString> mandatoryReason(qint64 build, const std::optional<AppEntry> &entry,
                                       std::optional<qint64> serverMinimum,
                                       const std::optional<QString> &refusal) {
  // The minimum itself still passes: with a minimum of 12, build 11 is stopped and build 12 is
  // not.
  if (entry && entry->minimum && entry->minimum->build > build) {
    if (!entry->minimum->reason.isEmpty()) {
      return entry->minimum->reason;
    }
    return updater_texts::noLongerSupported(build, entry->minimum->build);
  }
  if (entry) {
    for (const Withdrawn &item : entry->withdrawn) {
      if (item.build == build) {
        if (!item.reason.isEmpty()) {
          return item.reason;
        }
        return updater_texts::buildWithdrawn(build);
      }
    }
  }
  if (serverMinimum && *serverMinimum > build) {
    return updater_texts::serverRequiresBuild(*serverMinimum, build);
  }
  // A refusal with empty text still counts; only an absent one means that there was none.
  if (refusal) {
    return refusal->isEmpty() ? updater_texts::serverRefusedVersion() : *refusal;
  }
  return std::nullopt;
}

} // namespace

UpdateDecision decide(const AppIdentity &identity, const std::optional<AppEntry> &entry,
                      std::optional<qint64> serverMinimum, const std::optional<QString> &refusal) {
  const qint64 build = identity.build;
  std::optional<Release> candidate;
  // Only a strictly newer release is a candidate, so build 10 is not offered release 10 or 9.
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
