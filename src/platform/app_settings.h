#pragma once

#include <QSettings>

#include <memory>

namespace norvale {

// The user's settings of the app (window placement, view choices, notifications): one INI file in
// the user's configuration folder ($XDG_CONFIG_HOME/Morvel/Norvale.ini on Linux), whatever names
// the running application was given.
std::unique_ptr<QSettings> openAppSettings();

} // namespace norvale
