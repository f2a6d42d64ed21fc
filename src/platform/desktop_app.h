#pragma once

#include <QString>

namespace norvale {

// The name under which the desktop knows the app: its launcher entry (with ".desktop"), its icon,
// its metainfo and, on Linux, its name on the session bus. The same as the bundle id on macOS.
inline QString desktopAppId() {
  return QStringLiteral("com.morvel.norvale");
}

} // namespace norvale
