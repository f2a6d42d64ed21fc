/*
 * Keeps the message both as a QString and as UTF-8, so what() can return a pointer that lives as
 * long as the exception.
 */
#include "update/update_exception.h"

#include <utility>

namespace norvale {

// utf8_ is made from message_, not from the moved-out parameter, so message_ must stay declared
// first.
UpdateException::UpdateException(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}

} // namespace norvale
