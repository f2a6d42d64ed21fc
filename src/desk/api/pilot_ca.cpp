#include "desk/api/pilot_ca.h"

#include <QFile>

#include <stdexcept>

namespace norvale {

QCoro::Task<QByteArray> loadPilotCa() {
  QFile file(QString::fromLatin1(kPilotCaAsset));
  if (!file.open(QIODevice::ReadOnly)) {
    throw std::runtime_error("The CA certificate asset is missing from this build.");
  }
  co_return file.readAll();
}

} // namespace norvale
