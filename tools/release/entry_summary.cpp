#include "entry_summary.h"

#include "update/app_identity.h"

namespace norvale::release {

namespace {

QString withReason(qint64 build, const QString &reason) {
  return reason.isEmpty() ? QString::number(build) : QStringLiteral("%1 (%2)").arg(build).arg(reason);
}

} // namespace

QString entrySummary(const Manifest &manifest, const std::optional<AppEntry> &entry) {
  const QString appId = AppIdentity::current().id;
  QString text = QStringLiteral("accepted: seq %1\n").arg(manifest.seq);
  if (!entry) {
    return text + QStringLiteral("no entry for %1\n").arg(appId);
  }
  const Release &latest = entry->latest;
  text += QStringLiteral("%1 (%2)\n").arg(appId, entry->bundleId);
  text += QStringLiteral("  latest     %1 (build %2)\n").arg(latest.version).arg(latest.build);
  text += QStringLiteral("  zip        %1\n").arg(latest.zipUrl);
  text += QStringLiteral("  size       %1 bytes\n").arg(latest.zipSize);
  text += QStringLiteral("  sha256     %1\n").arg(latest.zipSha256);
  if (!latest.notes.isEmpty()) {
    text += QStringLiteral("  notes      %1\n").arg(latest.notes);
  }
  text += QStringLiteral("  minimum    %1\n")
              .arg(entry->minimum ? withReason(entry->minimum->build, entry->minimum->reason)
                                  : QStringLiteral("none"));
  if (entry->withdrawn.empty()) {
    text += QStringLiteral("  withdrawn  none\n");
  }
  for (const Withdrawn &item : entry->withdrawn) {
    text += QStringLiteral("  withdrawn  %1\n").arg(withReason(item.build, item.reason));
  }
  return text;
}

} // namespace norvale::release
