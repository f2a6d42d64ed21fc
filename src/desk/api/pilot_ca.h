#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

namespace norvale {

// The asset holding the private CA certificate(s), in PEM.
inline constexpr const char *kPilotCaAsset = ":/assets/morvel-ca.crt";

// Reads the CA certificate bytes that every channel trusts, and nothing else; every certificate
// in them is trusted. Fails with CaCertificateError (rpc/ca_certificates.h) when the asset is
// missing, empty or holds no usable certificate: the copy of the app is damaged, and grpc would
// otherwise fall back to the system's roots. Other files are read only by tests.
QCoro::Task<QByteArray> loadPilotCa(QString asset = QString::fromLatin1(kPilotCaAsset));

} // namespace norvale
