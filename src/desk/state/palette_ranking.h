#pragma once

#include "desk/state/fuzzy_match.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace norvale {

// One thing the palette can reach that is known without asking the service.
struct PaletteEntry {
  enum class Kind { command, view, group, tenant, ticket };

  Kind kind = Kind::command;
  // Stable across runs, for the recent entries: the kind and what it stands for ("group:noc").
  QString key;
  // What is matched and shown.
  QString title;
  // Shown beside the title, never matched: a shortcut, a count, a state.
  QString detail;
};

struct RankedEntry {
  // Index into the entries ranked.
  int entry = 0;
  FuzzyMatch match;
};

// The palette's list for `query`, at most `limit` long. An empty query lists the recent entries
// first, most recent first, then the others in their given order. Otherwise only entries whose
// title matches, best first (FuzzyQuery's score); among equal scores a recent entry comes first,
// then the shorter title, then the given order.
std::vector<RankedEntry> rankPaletteEntries(const QString &query, const std::vector<PaletteEntry> &entries,
                                            const QStringList &recent, int limit);

} // namespace norvale
