#pragma once

#include <QLoggingCategory>

namespace norvale {

// The update library's log: checks and installations that fail in the background.
Q_DECLARE_LOGGING_CATEGORY(lcUpdate)

} // namespace norvale
