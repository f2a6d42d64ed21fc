/*
 * Turns a manifest and its optional entry into text lines for a person to read. The sequence
 * number comes first, and without an entry the text ends after one more line saying so. Otherwise
 * the latest release, the minimum and the withdrawn builds follow through line(), which cleans the
 * value with oneLineText and pads the label.
 */
#include "entry_summary.h"

#include "platform/outside_text.h"
#include "update/app_identity.h"

namespace norvale::release {

namespace {

// Every text of the entry goes in through here: it may carry terminal escape sequences, and
// formatting happens in one arg call, so a "%1" in it stays as it is.
QString line(const char *label, const QString &value) {
  // Padding to 10 columns gives "zip" 7 extra spaces, so the values line up; a longer label would
  // not be cut.
  return QStringLiteral("  %1 %2\n").arg(QString::fromLatin1(label).leftJustified(10), oneLineText(value));
}

// Build 41 with the reason "crash" gives "41 (crash)", and with an empty reason just "41".
QString withReason(qint64 build, const QString &reason) {
  return reason.isEmpty() ? QString::number(build)
                          : QStringLiteral("%1 (%2)").arg(QString::number(build), reason);
}

} // namespace

QString entrySummary(const Manifest &manifest, const std::optional<AppEntry> &entry) {
  const QString appId = AppIdentity::current().id;
  QString text = QStringLiteral("accepted: seq %1\n").arg(manifest.seq);
  if (!entry) {
    return text + QStringLiteral("no entry for %1\n").arg(appId);
  }
  const Release &latest = entry->latest;
  text += QStringLiteral("%1 (%2)\n").arg(appId, oneLineText(entry->bundleId));
  text += line("latest", QStringLiteral("%1 (build %2)").arg(latest.version, QString::number(latest.build)));
  text += line("zip", latest.zipUrl);
  text += line("size", QStringLiteral("%1 bytes").arg(latest.zipSize));
  text += line("sha256", latest.zipSha256);
  if (!latest.notes.isEmpty()) {
    text += line("notes", latest.notes);
  }
  text += line("minimum", entry->minimum ? withReason(entry->minimum->build, entry->minimum->reason)
                                         : QStringLiteral("none"));
  // An empty list still gets its line, since the loop below would add nothing.
  if (entry->withdrawn.empty()) {
    text += line("withdrawn", QStringLiteral("none"));
  }
  for (const Withdrawn &item : entry->withdrawn) {
    text += line("withdrawn", withReason(item.build, item.reason));
  }
  return text;
}

} // namespace norvale::release
