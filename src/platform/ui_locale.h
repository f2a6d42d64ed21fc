#pragma once

#include <QLocale>
#include <QStringList>

namespace norvale {

// The locale of the words on screen: numbers and dates inside a translated sentence are written
// the way that language writes them. It follows the catalogue chosen at start, not the system's
// formats, so that English stays exactly the source's English (plain digits, English month
// names) on every system. Until a catalogue is chosen it is the C locale.
QLocale uiLocale();
void setUiLocale(const QLocale &locale);

// The languages the user asked for, most wanted first, as the system names them ("de_DE.UTF-8",
// "de", "C"): on Linux LANGUAGE (a colon-separated list), then LC_ALL, LC_MESSAGES and LANG, the
// order in which the system itself picks its messages; elsewhere the system's own list.
QStringList preferredUiLanguages();

} // namespace norvale
