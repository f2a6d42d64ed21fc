/*
 * Rethrows the held exception to reach its text, as an exception_ptr cannot be read directly.
 */
#include "desk/state/desk_state_log.h"

namespace norvale {

Q_LOGGING_CATEGORY(deskStateLog, "norvale.desk.state")

void warnSwallowed(const char *doing, const std::exception_ptr &failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception &error) {
    qCWarning(deskStateLog).nospace() << doing << " failed: " << error.what();
  } catch (...) {
    // Not a std::exception, so there is no what() to add.
    qCWarning(deskStateLog).nospace() << doing << " failed.";
  }
}

} // namespace norvale
