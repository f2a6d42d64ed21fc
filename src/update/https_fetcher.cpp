/*
 * Builds the text for what() once, at construction, so that the noexcept accessor merely returns a
 * pointer.
 */
#include "update/https_fetcher.h"

#include <utility>

namespace norvale {

// utf8_ reads the member platformMessage_, as the parameter is already moved from. Status 404
// gives "HTTP status 404".
HttpFailure::HttpFailure(Kind kind, QString platformMessage, int status)
    : kind_(kind), platformMessage_(std::move(platformMessage)), status_(status),
      utf8_(kind == Kind::status ? QByteArray("HTTP status ") + QByteArray::number(status)
                                 : platformMessage_.toUtf8()) {}

} // namespace norvale
