#include "bundle_signing.h"

#include "update/bundle_signature.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>

namespace norvale::release {

void signBundle(const QString &bundle, const SigningKey &key, const QString &keyId) {
  const QString file = bundle + QLatin1Char('/') + QLatin1String(BundleSignature::kSignatureFile);
  // The old signature is not part of what is sealed, but a stale one must not survive a failure.
  QFile::remove(file);
  const QByteArray list = BundleSignature::fileList(bundle);
  if (!QDir().mkpath(QFileInfo(file).path())) {
    throw std::runtime_error("cannot create " + QFileInfo(file).path().toStdString());
  }
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly) ||
      out.write(BundleSignature::document(keyId, list, key.sign(list))) < 0 || !out.commit()) {
    throw std::runtime_error("cannot write " + file.toStdString());
  }
}

} // namespace norvale::release
