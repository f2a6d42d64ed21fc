/*
 * Defines, once for the program, the logging category its header declares.
 */
#include "desk/api/desk_api_log.h"

namespace norvale {

Q_LOGGING_CATEGORY(deskApiLog, "norvale.desk.api")

} // namespace norvale
