#pragma once

#include <QString>

namespace norvale {

// The folder under which an app keeps its own data, without a trailing slash: on macOS
// $HOME/Library/Application Support; elsewhere $XDG_DATA_HOME, else $HOME/.local/share. An unset
// HOME counts as the empty text, so the folder then starts at the root.
QString applicationDataRoot();

} // namespace norvale
