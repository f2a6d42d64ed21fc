#include "desk/ui/pseudo_translator.h"

#include "desk/state/desk_texts.h"

#include <QRegularExpression>

#include <cmath>
#include <cstring>

namespace norvale {

namespace {

// One accented letter for each plain one, alike enough to read, unlike enough to see.
const char16_t kLower[] = u"åƀçðéƒĝĥîĵķļɱñôþǫŕŝţûṽŵẋýž";
const char16_t kUpper[] = u"ÅƁÇÐÉƑĜĤÎĴĶĻṀÑÖÞǪŔŜŢÛṼŴẊÝŽ";
// Where the pseudo form ends: a visible run that a cut text loses first.
constexpr char16_t kPad = u'·';

bool ourContext(const char *context) {
  // Every room of ours keeps its words in a context named for its texts unit.
  const std::size_t length = std::strlen(context);
  return length > 6 && std::strcmp(context + length - 6, "_texts") == 0;
}

// The length of a placeholder starting at `i` (%1 … %99, %n, %Ln, %L1), or 0.
qsizetype placeholderAt(const QString &text, qsizetype i) {
  if (text.at(i) != u'%' || i + 1 >= text.size()) {
    return 0;
  }
  qsizetype j = i + 1;
  if (text.at(j) == u'L' && j + 1 < text.size()) {
    ++j;
  }
  if (text.at(j) == u'n') {
    return j - i + 1;
  }
  qsizetype k = j;
  while (k < text.size() && k - j < 2 && text.at(k).isDigit()) {
    ++k;
  }
  return k > j ? k - i : 0;
}

} // namespace

PseudoTranslator::PseudoTranslator(Qt::LayoutDirection direction, QObject *parent)
    : QTranslator(parent), direction_(direction) {}

QString PseudoTranslator::translate(const char *context, const char *sourceText, const char *disambiguation,
                                    int n) const {
  Q_UNUSED(n)
  if (!context || !sourceText) {
    return {};
  }
  // Qt reads the writing direction of the installed language from this entry.
  if (std::strcmp(context, "QGuiApplication") == 0 && std::strcmp(sourceText, "QT_LAYOUT_DIRECTION") == 0) {
    return direction_ == Qt::RightToLeft ? QStringLiteral("RTL") : QStringLiteral("LTR");
  }
  // A date pattern is read by QDateTime, not by people: accents would make its letters mean nothing.
  if (!ourContext(context) ||
      (disambiguation && std::strcmp(disambiguation, desk_texts::kPatternNote) == 0)) {
    return {};
  }
  return pseudo(QString::fromUtf8(sourceText));
}

QString PseudoTranslator::pseudo(const QString &source) {
  if (source.isEmpty()) {
    return source;
  }
  QString out;
  out.reserve(source.size() * 2);
  out += u'[';
  for (qsizetype i = 0; i < source.size();) {
    if (const qsizetype placeholder = placeholderAt(source, i)) {
      out += source.mid(i, placeholder);
      i += placeholder;
      continue;
    }
    const char16_t c = source.at(i).unicode();
    if (c >= u'a' && c <= u'z') {
      out += QChar(kLower[c - u'a']);
    } else if (c >= u'A' && c <= u'Z') {
      out += QChar(kUpper[c - u'A']);
    } else {
      out += QChar(c);
    }
    ++i;
  }
  // About 40 % longer in all, the brackets and the blank before the pad included.
  const auto pad = std::max<qsizetype>(1, qsizetype(std::ceil(source.size() * 0.4)) - 3);
  out += u' ';
  out += QString(pad, QChar(kPad));
  out += u']';
  return out;
}

bool PseudoTranslator::isPseudo(const QString &text) {
  static const QRegularExpression form(QStringLiteral("\\[[^\\[\\]]* ·+\\]"));
  return form.match(text).hasMatch();
}

} // namespace norvale
