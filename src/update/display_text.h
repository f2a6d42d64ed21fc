#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

// Text that came from outside (a manifest, a server) made safe to show in one line of a screen or
// a terminal: whoever wrote it must not be able to start lines of their own, move the cursor, turn
// the reading direction or fill the window.
namespace norvale {

inline constexpr qsizetype kDisplayTextMaxCharacters = 64;

// Every control character (C0 and C1 controls, DEL, line and paragraph separators, the marks and
// overrides of the reading direction) replaced with U+FFFD; nothing else changed.
QString withoutControlCharacters(QStringView text);

// withoutControlCharacters, and cut to at most maxCharacters characters (code points), the last of
// which is then "…".
QString displayText(QStringView text, qsizetype maxCharacters = kDisplayTextMaxCharacters);

} // namespace norvale
