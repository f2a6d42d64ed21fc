#include "desk/ui/outside_text.h"

namespace norvale {

namespace {

// Explicit direction marks, embeddings, overrides and isolates: the characters that let a text
// reorder itself (or its surroundings) on screen.
bool isBidiControl(char16_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

QString shown(const QString &in, bool keepLines) {
  QString out;
  out.reserve(in.size());
  const QChar lineBreak = keepLines ? QChar(u'\n') : QChar(u' ');
  for (qsizetype i = 0; i < in.size(); ++i) {
    const char16_t c = in.at(i).unicode();
    if (c == u'\r') {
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
      out.append(QChar(c));
    }
  }
  return out;
}

QString decoded(const std::string &utf8) {
  return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

} // namespace

QString oneLineText(const std::string &utf8) {
  return shown(decoded(utf8), false);
}

QString oneLineText(const QString &text) {
  return shown(text, false);
}

QString multiLineText(const std::string &utf8) {
  return shown(decoded(utf8), true);
}

QString multiLineText(const QString &text) {
  return shown(text, true);
}

} // namespace norvale
