/*
 * Defines the lcUpdate category; the string is the name that logging filter rules match.
 */
#include "update/update_log.h"

namespace norvale {

Q_LOGGING_CATEGORY(lcUpdate, "norvale.update")

} // namespace norvale
