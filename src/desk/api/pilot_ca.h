#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>

namespace norvale {

// The asset holding the private CA certificate(s), in PEM.
inline constexpr const char *kPilotCaAsset = ":/assets/morvel-ca.crt";

// Reads the CA certificate bytes that every channel trusts, and nothing else.
// Fails with std::runtime_error when the asset is missing from the build.
QCoro::Task<QByteArray> loadPilotCa();

} // namespace norvale
