#pragma once

#include <QString>

#include <string>

namespace norvale {

// Subjects, notes, names and resolutions are written by tenants and colleagues, and the service keeps
// them as sent. Every such text reaches the screen through one of these, and only into plain-text
// painting: control characters are made visible (NUL reads "␀") and bidirectional formatting
// characters are dropped, so a text can neither hide parts of itself nor reorder what is shown
// around it. Invalid UTF-8 becomes U+FFFD.

// For one-line places (table cells, names, facts): line breaks and tabs become blanks.
QString oneLineText(const std::string &utf8);
// The same for a text already decoded (a topic or group name built from the service's fields).
QString oneLineText(const QString &text);

// For text that keeps its lines (descriptions, resolutions, notes): line breaks stay, CR LF and CR
// become a plain line break, tabs become blanks.
QString multiLineText(const std::string &utf8);
QString multiLineText(const QString &text);

} // namespace norvale
