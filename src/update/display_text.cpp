/*
 * Rewrites outside text code point by code point, replacing controls and shortening it where
 * asked. Both public functions go through rewrite, which walks the text once to count and once to
 * copy.
 */
#include "update/display_text.h"

namespace norvale {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kEllipsis = 0x2026;

bool isControl(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
    return true;
  }
  switch (c) {
  case 0x061C: // Arabic letter mark
  case 0x200E: // left-to-right mark
  case 0x200F: // right-to-left mark
  case 0x2028: // line separator
  case 0x2029: // paragraph separator
    return true;
  default:
    return (c >= 0x202A && c <= 0x202E)     // embeddings and overrides
           || (c >= 0x2066 && c <= 0x2069); // isolates
  }
}

void append(QString &out, char32_t c) {
  if (QChar::requiresSurrogates(c)) {
    out += QChar(QChar::highSurrogate(c));
    out += QChar(QChar::lowSurrogate(c));
  } else {
    out += QChar(static_cast<char16_t>(c));
  }
}

// The code points of text; a lone surrogate reads as U+FFFD.
template <typename Visit> void forEachCodePoint(QStringView text, Visit visit) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar unit = text[i];
    // A valid pair is one code point, and the extra step below skips its second half.
    if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      if (!visit(QChar::surrogateToUcs4(unit, text[i + 1]))) {
        return;
      }
      ++i;
    } else if (!visit(unit.isSurrogate() ? kReplacement : char32_t(unit.unicode()))) {
      return;
    }
  }
}

// With a limit of 4, "abcdef" stops the count at 5, is cut, keeps 3 and becomes "abc…"; "abcd"
// stays whole.
QString rewrite(QStringView text, qsizetype maxCharacters) {
  qsizetype characters = 0;
  forEachCodePoint(text, [&](char32_t) { return ++characters <= maxCharacters; });
  const bool cut = characters > maxCharacters;
  const qsizetype keep = cut ? maxCharacters - 1 : characters;

  QString out;
  out.reserve(qMin(text.size(), 2 * keep) + 1);
  qsizetype kept = 0;
  forEachCodePoint(text, [&](char32_t c) {
    if (kept == keep) {
      return false;
    }
    append(out, isControl(c) ? kReplacement : c);
    ++kept;
    return true;
  });
  if (cut) {
    append(out, kEllipsis);
  }
  return out;
}

} // namespace

QString withoutControlCharacters(QStringView text) {
  // Code points never outnumber UTF-16 units, so this limit never cuts.
  return rewrite(text, text.size());
}

QString displayText(QStringView text, qsizetype maxCharacters) {
  // A limit of 0 would make keep -1, which kept never equals, and the whole text would be copied.
  return rewrite(text, qMax<qsizetype>(maxCharacters, 1));
}

} // namespace norvale
