#pragma once

#include <QLoggingCategory>

#include <exception>

namespace norvale {

// The log of this library, "norvale.desk.state". Failures that are swallowed on purpose are logged
// here at warning level; tokens, passwords and codes never are.
Q_DECLARE_LOGGING_CATEGORY(deskStateLog)

// Logs a failure that is swallowed on purpose: what was being done, and the failure's own text.
void warnSwallowed(const char *doing, const std::exception_ptr &failure);

} // namespace norvale
