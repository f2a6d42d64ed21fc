/*
 * Ranks palette entries by index, leaving the entries themselves untouched. An empty query sorts
 * the whole list by recency; any other goes through FuzzyQuery, which drops entries without a
 * match, and only the part to be shown is sorted. Both ways end in the same cut to `limit`, where
 * a negative limit counts as 0.
 */
#include "desk/state/palette_ranking.h"

#include <QHash>

#include <algorithm>

namespace norvale {

std::vector<RankedEntry> rankPaletteEntries(const QString &query, const std::vector<PaletteEntry> &entries,
                                            const QStringList &recent, int limit) {
  QHash<QString, int> recency;
  for (qsizetype i = 0; i < recent.size(); ++i) {
    recency.insert(recent[i], int(i));
  }
  const auto recencyOf = [&](const PaletteEntry &entry) {
    // A key that is not recent ranks after all that are: with two recent keys they get 0 and 1,
    // every other entry 2.
    return recency.value(entry.key, int(recent.size()));
  };

  std::vector<RankedEntry> ranked;
  const FuzzyQuery fuzzy(query);
  if (fuzzy.isEmpty()) {
    ranked.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      ranked.push_back({int(i), {}});
    }
    // Must be stable: entries that are not recent all compare equal and keep their given order
    // only through that.
    std::stable_sort(ranked.begin(), ranked.end(), [&](const RankedEntry &a, const RankedEntry &b) {
      return recencyOf(entries[size_t(a.entry)]) < recencyOf(entries[size_t(b.entry)]);
    });
  } else {
    for (size_t i = 0; i < entries.size(); ++i) {
      if (std::optional<FuzzyMatch> match = fuzzy.match(entries[i].title)) {
        ranked.push_back({int(i), std::move(*match)});
      }
    }
    // Only the first `limit` are ever shown: the rest need no order.
    const auto better = [&](const RankedEntry &a, const RankedEntry &b) {
      if (a.match.score != b.match.score) {
        return a.match.score > b.match.score;
      }
      const PaletteEntry &x = entries[size_t(a.entry)];
      const PaletteEntry &y = entries[size_t(b.entry)];
      if (const int rx = recencyOf(x), ry = recencyOf(y); rx != ry) {
        return rx < ry;
      }
      if (x.title.size() != y.title.size()) {
        return x.title.size() < y.title.size();
      }
      // partial_sort is not stable, so the index settles full ties and keeps the result the same
      // from run to run.
      return a.entry < b.entry;
    };
    const size_t shown = std::min(ranked.size(), size_t(std::max(0, limit)));
    std::partial_sort(ranked.begin(), ranked.begin() + qsizetype(shown), ranked.end(), better);
  }
  if (ranked.size() > size_t(std::max(0, limit))) {
    ranked.resize(size_t(std::max(0, limit)));
  }
  return ranked;
}

} // namespace norvale
