/*
 * Defines the logging category for warnings from the identity code.
 */
#include "identity/identity_log.h"

namespace norvale {

Q_LOGGING_CATEGORY(identityLog, "norvale.identity")

} // namespace norvale
