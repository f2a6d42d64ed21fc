#include "desk/ui/ticket/bounded_text.h"

#include "platform/outside_text.h"

#include <algorithm>

namespace norvale {

namespace {

const QChar kEllipsis(0x2026);

// The bytes that hold at least the first `characters` code points of `utf8` (all of them when it is
// shorter), never ending inside a character's sequence. A code point takes at most 4 bytes.
qsizetype prefixBytes(const std::string &utf8, qsizetype characters) {
  std::size_t bytes = std::min(utf8.size(), std::size_t(characters + 1) * 4);
  while (bytes > 0 && bytes < utf8.size() && (static_cast<unsigned char>(utf8[bytes]) & 0xC0) == 0x80)
    --bytes;
  return qsizetype(bytes);
}

// Cuts an already cleaned text to `maxCharacters`, with "…" at the end when anything is left out.
BoundedText cut(const QString &cleaned, qsizetype maxCharacters, bool moreBeyond) {
  QString shown = shortenedText(cleaned, maxCharacters);
  const bool shortened = shown != cleaned;
  if (moreBeyond && !shortened)
    shown += kEllipsis;
  return {shown, moreBeyond || shortened};
}

} // namespace

BoundedText boundedOneLine(const std::string &utf8, qsizetype maxCharacters) {
  const qsizetype bytes = prefixBytes(utf8, maxCharacters);
  const QString cleaned = oneLineText(QString::fromUtf8(utf8.data(), bytes));
  return cut(cleaned, maxCharacters, bytes < qsizetype(utf8.size()));
}

BoundedText boundedOneLine(const QString &text, qsizetype maxCharacters) {
  // Two units a code point at most.
  const qsizetype units = std::min(text.size(), (maxCharacters + 1) * 2);
  const QString cleaned = oneLineText(text.left(units));
  return cut(cleaned, maxCharacters, units < text.size());
}

BoundedText boundedMultiLine(const std::string &utf8, qsizetype maxCharacters, int maxLines) {
  const qsizetype bytes = prefixBytes(utf8, maxCharacters);
  QString cleaned = multiLineText(QString::fromUtf8(utf8.data(), bytes));
  bool more = bytes < qsizetype(utf8.size());
  qsizetype from = 0;
  for (int line = 1; line < maxLines; ++line) {
    from = cleaned.indexOf(QLatin1Char('\n'), from);
    if (from < 0)
      break;
    ++from;
  }
  if (from >= 0) {
    const qsizetype end = cleaned.indexOf(QLatin1Char('\n'), from);
    if (end >= 0) {
      cleaned.truncate(end);
      more = true;
    }
  }
  return cut(cleaned, maxCharacters, more);
}

const QString &WholeText::of(const std::string &utf8, bool oneLine) {
  if (!known_ || oneLine != oneLine_ || utf8 != raw_) {
    raw_ = utf8;
    oneLine_ = oneLine;
    known_ = true;
    whole_ = oneLine ? wholeOneLineText(utf8) : multiLineText(utf8);
  }
  return whole_;
}

} // namespace norvale
