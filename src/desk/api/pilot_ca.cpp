/*
 * Reads the CA file and hands out its bytes only once checkCaCertificates has returned without
 * throwing.
 */
#include "desk/api/pilot_ca.h"

#include "rpc/ca_certificates.h"

#include <QFile>

namespace norvale {

// As a coroutine, it delivers its failures through the task.
QCoro::Task<QByteArray> loadPilotCa(QString asset) {
  QFile file(asset);
  if (!file.open(QIODevice::ReadOnly)) {
    throw CaCertificateError("The CA certificate is missing from this copy of Norvale.");
  }
  const QByteArray bytes = file.readAll();
  checkCaCertificates(bytes);
  co_return bytes;
}

} // namespace norvale
