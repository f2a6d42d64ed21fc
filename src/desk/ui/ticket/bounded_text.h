#pragma once

#include <QString>
#include <QtGlobal>

#include <string>

namespace norvale {

// The detail shows texts that the service sends at any length (a subject, a network's name, a
// note of 1 MB). Laying such a text out freezes the window, so each place takes only the part it
// can show, cut before it is decoded: one-line places (the subject, the facts, an author) a few
// hundred characters, long texts (the description, the resolution, a note) a few thousand
// characters and some dozens of lines. The cut part ends with "…"; where the whole text goes is up
// to the place (its tool tip and name for screen readers, or a view made for long text).

inline constexpr qsizetype kOnePlaceCharacters = 300;
inline constexpr qsizetype kLongTextCharacters = 3000;
inline constexpr int kLongTextLines = 40;
// A tool tip is laid out in full when it shows: it holds at most this much of a text.
inline constexpr qsizetype kToolTipCharacters = 2000;

struct BoundedText {
  QString shown;
  // The text is longer than what is shown.
  bool cut = false;
};

// The first `maxCharacters` of a one-line text, cleaned as oneLineText does.
BoundedText boundedOneLine(const std::string &utf8, qsizetype maxCharacters = kOnePlaceCharacters);
BoundedText boundedOneLine(const QString &text, qsizetype maxCharacters = kOnePlaceCharacters);
// The first `maxCharacters` and at most `maxLines` lines of a text that keeps its lines, cleaned as
// multiLineText does.
BoundedText boundedMultiLine(const std::string &utf8, qsizetype maxCharacters = kLongTextCharacters,
                             int maxLines = kLongTextLines);

// The whole of one text, decoded again only when the text changes: a rebuild that finds the same
// 1 MB subject compares it and is done.
class WholeText {
public:
  // The text, cleaned for a one-line place (`oneLine`) or keeping its lines.
  const QString &of(const std::string &utf8, bool oneLine);

private:
  std::string raw_;
  bool oneLine_ = false;
  bool known_ = false;
  QString whole_;
};

} // namespace norvale
