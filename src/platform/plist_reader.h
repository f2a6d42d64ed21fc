#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace norvale {

// Reads one key of the top-level dictionary of an XML property list (an Info.plist) as raw text:
// the text of a string, integer, real or date, "true"/"false" for a boolean. None when the
// document is not a well-formed XML plist, the key is missing, or its value is a container.
// Stops at kMaxPlistBytes: an Info.plist is small, so a larger one is refused unread.
std::optional<QString> readPlistValue(const QByteArray &document, const QString &key);

inline constexpr qsizetype kMaxPlistBytes = 1024 * 1024;

} // namespace norvale
