/*
 * Defines the logging category that platform code writes its messages under.
 */
#include "platform/platform_log.h"

namespace norvale {

Q_LOGGING_CATEGORY(platformLog, "norvale.platform")

} // namespace norvale
