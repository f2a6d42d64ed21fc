#pragma once

#include "signing_key.h"

#include <QString>

namespace norvale::release {

// Seals an app bundle as it is on disk now: writes its bundle signature (the SHA-256 of every
// file, signed with key under keyId) into the bundle, replacing an earlier one.
// std::runtime_error when the bundle cannot be read or holds a link or special file.
void signBundle(const QString &bundle, const SigningKey &key, const QString &keyId);

} // namespace norvale::release
