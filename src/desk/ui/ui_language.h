#pragma once

#include <QString>
#include <QStringList>

namespace norvale {

// The language the app speaks, chosen once at start, before any screen exists. English is the
// source and the fallback; the catalogues of other languages are compiled into the app, with Qt's
// own catalogue for its standard dialogs and shortcuts.
//
// NORVALE_LANG, when set, chooses over the system: a catalogue's language ("de"), "en" for the
// source, or "pseudo" / "pseudo-rtl" for the pseudo-locale (see PseudoTranslator) written left to
// right or right to left.
class UiLanguage {
public:
  // Installs the translators and the locale of the chosen language; returns its name ("de",
  // "pseudo", "pseudo-rtl"), empty for English.
  static QString install();

  // The catalogue for the first of `preferred` (as the system names languages: "de_DE.UTF-8",
  // "de-AT", "C") that `available` has, by language and region, then by language alone; empty
  // when English, C or POSIX comes first, or nothing matches.
  static QString catalogueFor(const QStringList &preferred, const QStringList &available);

  // The languages of the catalogues compiled into the app ("de").
  static QStringList available();
};

} // namespace norvale
