#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace norvale {

// Where a typed query is found in a text, and how well.
struct FuzzyMatch {
  int score = 0;
  // The positions in the text of the matched letters, ascending, one per letter of the query.
  QList<int> positions;
};

// A typed query, prepared once and matched against many texts: its letters must appear in the text
// in the same order, ignoring case. The better the match, the higher its score: the whole query at
// the start of the text beats everything, then letters at the starts of words (after a blank or
// punctuation, or an upper-case letter after a lower-case one), then letters that follow each
// other; each letter skipped between two matched ones costs a little. Blanks in the query are
// ignored, so "set st" finds "Set State…".
class FuzzyQuery {
public:
  explicit FuzzyQuery(QStringView query);

  bool isEmpty() const { return folded_.empty(); }
  // None when the letters are not all there in order.
  std::optional<FuzzyMatch> match(QStringView text) const;

  // The weights, named so that the ranking tests can speak of them.
  static constexpr int kLetter = 1;
  static constexpr int kWordStart = 10;
  static constexpr int kFollowing = 6;
  static constexpr int kPrefix = 100;
  static constexpr int kGap = 1;

private:
  std::vector<char16_t> folded_;
};

// The text with the letters at `positions` in bold, as rich text for a label: everything else is
// escaped, so a text from outside stays plain text.
QString boldMatchedLetters(const QString &text, const QList<int> &positions);

} // namespace norvale
