#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <string>

namespace norvale {

// Subjects, notes, names and resolutions are written by tenants and colleagues, manifests and key
// ids by whoever serves them, and each is kept as sent. Every such text reaches a screen or a
// terminal through one of these, and only into plain-text painting: control characters are made
// visible (NUL reads "␀"), bidirectional formatting characters are dropped, and invalid UTF-8 and
// lone surrogates become U+FFFD, so a text can neither hide parts of itself, reorder what is shown
// around it, nor steer a terminal.

// For one-line places (table cells, names, facts, a line of a terminal): line breaks and tabs
// become blanks, and a text longer than any line can show is cut to kOneLineMaxCharacters (the last
// of them "…") before it is laid out, so a megabyte of subject costs no more than a line of it.
// Where the whole text matters, it is shown with multiLineText in a place made for it.
inline constexpr qsizetype kOneLineMaxCharacters = 500;
QString oneLineText(const std::string &utf8);
// The same for a text already decoded (a topic or group name built from the service's fields).
QString oneLineText(const QString &text);
// The whole of a one-line text however long, cleaned the same way: for what a screen reader reads
// or a view made for long text, never for a place that lays it out in one line.
QString wholeOneLineText(const std::string &utf8);
QString wholeOneLineText(const QString &text);

// For text that keeps its lines (descriptions, resolutions, notes): line breaks stay, CR LF and CR
// become a plain line break, tabs become blanks.
QString multiLineText(const std::string &utf8);
QString multiLineText(const QString &text);

// Where a one-line place is narrow and the writer must not fill it (a key id in a refusal).
inline constexpr qsizetype kShortTextMaxCharacters = 64;

// Cut to at most maxCharacters characters (code points, a surrogate pair is never split), the last
// of which is then "…". Nothing else changes: clean the text first.
QString shortenedText(QStringView text, qsizetype maxCharacters = kShortTextMaxCharacters);

} // namespace norvale
