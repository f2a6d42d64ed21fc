#pragma once

#include <QTranslator>

namespace norvale {

// The pseudo-locale: every text of the app's own rooms is made from its English source at the
// moment it is asked for, never written by hand, so that no text can be left out of it. A text
// becomes accented letters, about 40 % longer, in brackets ("[Ŝîĝñ îñ ···]"): a text that escaped
// translation shows in plain letters, and a place that cuts a text loses its closing bracket.
// Placeholders (%1, %n, %L1) pass unchanged; Qt's own texts keep their English.
// In right-to-left mode it also tells Qt the language is written right to left, so the app mirrors
// as it would for a real right-to-left translation.
class PseudoTranslator : public QTranslator {
  Q_OBJECT

public:
  explicit PseudoTranslator(Qt::LayoutDirection direction = Qt::LeftToRight, QObject *parent = nullptr);

  QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                    int n = -1) const override;
  bool isEmpty() const override { return false; }

  // The pseudo form of one English text.
  static QString pseudo(const QString &source);
  // Whether `text` holds a pseudo form: a bracketed run of the accented letters.
  static bool isPseudo(const QString &text);

private:
  Qt::LayoutDirection direction_;
};

} // namespace norvale
