#pragma once

#include <QLoggingCategory>

namespace norvale {

// The log of this library, "norvale.desk.api". Failures that are swallowed on purpose are logged
// here at warning level; tokens, passwords and codes never are.
Q_DECLARE_LOGGING_CATEGORY(deskApiLog)

} // namespace norvale
