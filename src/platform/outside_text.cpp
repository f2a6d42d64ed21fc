#include "platform/outside_text.h"

namespace norvale {

namespace {

constexpr QChar kEllipsis(0x2026);

// Explicit direction marks, embeddings, overrides and isolates: the characters that let a text
// reorder itself (or its surroundings) on screen.
bool isBidiControl(char16_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

QString shown(QStringView in, bool keepLines) {
  QString out;
  out.reserve(in.size());
  const QChar lineBreak = keepLines ? QChar(u'\n') : QChar(u' ');
  for (qsizetype i = 0; i < in.size(); ++i) {
    const QChar unit = in.at(i);
    const char16_t c = unit.unicode();
    if (unit.isHighSurrogate() && i + 1 < in.size() && in.at(i + 1).isLowSurrogate()) {
      out.append(unit);
      out.append(in.at(++i));
    } else if (unit.isSurrogate()) {
      // half a pair (a JSON "\ud800" decodes to one) would break whatever encodes it next
      out.append(QChar(QChar::ReplacementCharacter));
    } else if (c == u'\r') {
      if (i + 1 < in.size() && in.at(i + 1) == u'\n')
        ++i;
      out.append(lineBreak);
    } else if (c == u'\n' || c == 0x2028 || c == 0x2029 || c == 0x85) {
      out.append(lineBreak);
    } else if (c == u'\t') {
      out.append(QChar(u' '));
    } else if (c < 0x20) {
      // the Control Pictures block has one picture per C0 control, in the same order
      out.append(QChar(char16_t(0x2400 + c)));
    } else if (c == 0x7F) {
      out.append(QChar(char16_t(0x2421)));
    } else if (c >= 0x80 && c <= 0x9F) {
      out.append(QChar(QChar::ReplacementCharacter));
    } else if (!isBidiControl(c)) {
      out.append(unit);
    }
  }
  return out;
}

QString decoded(const std::string &utf8) {
  return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// The UTF-16 length of the first `characters` code points of text.
qsizetype unitsOf(QStringView text, qsizetype characters) {
  qsizetype units = 0;
  for (qsizetype seen = 0; seen < characters && units < text.size(); ++seen) {
    const bool pair =
        text[units].isHighSurrogate() && units + 1 < text.size() && text[units + 1].isLowSurrogate();
    units += pair ? 2 : 1;
  }
  return units;
}

// A one-line text cut to the characters a line can hold; only the part that can be shown is
// decoded and cleaned. A text cut before cleaning always ends in "…", also when cleaning dropped
// characters from the part that is kept.
QString oneLine(QStringView text, bool cutBefore) {
  QString line = shortenedText(shown(text, false), kOneLineMaxCharacters);
  if (cutBefore && !line.endsWith(kEllipsis))
    line.append(kEllipsis);
  return line;
}

} // namespace

QString oneLineText(const std::string &utf8) {
  // No code point is longer than four bytes: this many bytes hold more characters than are kept.
  constexpr size_t kRoom = 4 * (kOneLineMaxCharacters + 1);
  const bool cut = utf8.size() > kRoom;
  return oneLine(QString::fromUtf8(utf8.data(), qsizetype(cut ? kRoom : utf8.size())), cut);
}

QString oneLineText(const QString &text) {
  // Two UTF-16 units hold any code point.
  constexpr qsizetype kRoom = 2 * (kOneLineMaxCharacters + 1);
  const bool cut = text.size() > kRoom;
  return oneLine(cut ? QStringView(text).first(kRoom) : QStringView(text), cut);
}

QString wholeOneLineText(const std::string &utf8) {
  return shown(decoded(utf8), false);
}

QString wholeOneLineText(const QString &text) {
  return shown(text, false);
}

QString multiLineText(const std::string &utf8) {
  return shown(decoded(utf8), true);
}

QString multiLineText(const QString &text) {
  return shown(text, true);
}

QString shortenedText(QStringView text, qsizetype maxCharacters) {
  const qsizetype limit = qMax<qsizetype>(maxCharacters, 1);
  if (unitsOf(text, limit + 1) == unitsOf(text, limit)) {
    return text.toString();
  }
  return text.first(unitsOf(text, limit - 1)).toString() + kEllipsis;
}

} // namespace norvale
