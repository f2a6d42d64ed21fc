#pragma once

#include <QByteArray>

namespace norvale {

// Ed25519 (RFC 8032, pure) through OpenSSL: whether signature is valid for message under the raw
// 32-byte public key. An invalid key or signature is simply false; only a failure of OpenSSL itself
// (no memory, no Ed25519 in the library) throws std::runtime_error.
bool ed25519Verify(const QByteArray &publicKey, const QByteArray &signature, const QByteArray &message);

} // namespace norvale
