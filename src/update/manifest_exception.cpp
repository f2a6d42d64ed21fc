/*
 * Keeps a refusal's text both as a QString and as UTF-8 bytes converted from it.
 */
#include "update/manifest_exception.h"

#include <utility>

namespace norvale {

ManifestException::ManifestException(QString message)
    : message_(std::move(message)), utf8_(message_.toUtf8()) {}

} // namespace norvale
