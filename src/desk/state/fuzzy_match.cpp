#include "desk/state/fuzzy_match.h"

#include <limits>

namespace norvale {

namespace {

char16_t fold(QChar c) {
  return c.toCaseFolded().unicode();
}

bool isWordStart(QStringView text, qsizetype at) {
  if (at == 0) {
    return true;
  }
  const QChar before = text[at - 1];
  const QChar here = text[at];
  if (!before.isLetterOrNumber()) {
    return here.isLetterOrNumber();
  }
  // "MarkAll": the A starts a word; so does the first digit after letters ("T1042").
  return (before.isLower() && here.isUpper()) || (before.isLetter() && here.isDigit());
}

} // namespace

FuzzyQuery::FuzzyQuery(QStringView query) {
  folded_.reserve(size_t(query.size()));
  for (const QChar c : query) {
    if (!c.isSpace()) {
      folded_.push_back(fold(c));
    }
  }
}

// The best alignment by dynamic programming over (letter of the query, position in the text):
// best[i][j] is the best score of the first i+1 letters with letter i at position j. The gap cost
// is linear, so the best predecessor is kept as a running maximum of best[i-1][k] + k*kGap, which
// makes the whole walk rows times columns rather than cubic.
std::optional<FuzzyMatch> FuzzyQuery::match(QStringView text) const {
  const qsizetype n = qsizetype(folded_.size());
  const qsizetype m = text.size();
  if (n == 0) {
    return FuzzyMatch{};
  }
  if (n > m) {
    return std::nullopt;
  }
  // Most texts fail a plain in-order scan; they cost nothing more.
  std::vector<char16_t> folded(static_cast<size_t>(m));
  {
    qsizetype next = 0;
    for (qsizetype j = 0; j < m; ++j) {
      folded[size_t(j)] = fold(text[j]);
      if (next < n && folded[size_t(j)] == folded_[size_t(next)]) {
        ++next;
      }
    }
    if (next < n) {
      return std::nullopt;
    }
  }

  constexpr int kNone = std::numeric_limits<int>::min() / 2;
  std::vector<int> best(size_t(n * m), kNone);
  std::vector<int> from(size_t(n * m), -1);
  std::vector<char> wordStart(static_cast<size_t>(m));
  for (qsizetype j = 0; j < m; ++j) {
    wordStart[size_t(j)] = isWordStart(text, j) ? 1 : 0;
  }
  const auto bonus = [&](qsizetype j) { return kLetter + (wordStart[size_t(j)] ? kWordStart : 0); };

  for (qsizetype j = 0; j < m; ++j) {
    if (folded[size_t(j)] == folded_[0]) {
      best[size_t(j)] = bonus(j);
    }
  }
  for (qsizetype i = 1; i < n; ++i) {
    int runningBest = kNone; // max over k < j-1 of best[i-1][k] + k*kGap
    int runningFrom = -1;
    const size_t row = size_t(i * m);
    const size_t above = size_t((i - 1) * m);
    for (qsizetype j = i; j < m; ++j) {
      // Predecessors two or more places back become available as j moves on.
      if (j >= 2) {
        const int candidate = best[above + size_t(j - 2)];
        if (candidate > kNone && candidate + int(j - 2) * kGap > runningBest) {
          runningBest = candidate + int(j - 2) * kGap;
          runningFrom = int(j - 2);
        }
      }
      if (folded[size_t(j)] != folded_[size_t(i)]) {
        continue;
      }
      int score = kNone;
      int origin = -1;
      const int adjacent = best[above + size_t(j - 1)];
      if (adjacent > kNone) {
        score = adjacent + kFollowing;
        origin = int(j - 1);
      }
      if (runningFrom >= 0) {
        // A gap of j-k-1 skipped letters.
        const int gapped = runningBest - int(j - 1) * kGap;
        if (gapped > score) {
          score = gapped;
          origin = runningFrom;
        }
      }
      if (origin >= 0) {
        best[row + size_t(j)] = score + bonus(j);
        from[row + size_t(j)] = origin;
      }
    }
  }

  const size_t last = size_t((n - 1) * m);
  int end = -1;
  for (qsizetype j = n - 1; j < m; ++j) {
    if (best[last + size_t(j)] > kNone && (end < 0 || best[last + size_t(j)] > best[last + size_t(end)])) {
      end = int(j);
    }
  }
  if (end < 0) {
    return std::nullopt;
  }
  FuzzyMatch result;
  result.score = best[last + size_t(end)];
  result.positions.resize(n);
  for (qsizetype i = n - 1, j = end; i >= 0; --i) {
    result.positions[i] = int(j);
    j = from[size_t(i * m + j)];
  }
  // The query typed whole at the start of the text.
  bool prefix = true;
  for (qsizetype i = 0; i < n && prefix; ++i) {
    prefix = result.positions[i] == i;
  }
  if (prefix) {
    result.score += kPrefix;
  }
  return result;
}

QString boldMatchedLetters(const QString &text, const QList<int> &positions) {
  QString html;
  html.reserve(text.size() + positions.size() * 7);
  qsizetype next = 0;
  bool open = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const bool matched = next < positions.size() && positions[next] == i;
    if (matched) {
      ++next;
    }
    if (matched != open) {
      html += matched ? QStringLiteral("<b>") : QStringLiteral("</b>");
      open = matched;
    }
    html += QString(text[i]).toHtmlEscaped();
  }
  if (open) {
    html += QStringLiteral("</b>");
  }
  return html;
}

} // namespace norvale
