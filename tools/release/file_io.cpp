#include "file_io.h"

#include <QFile>
#include <cstdio>
#include <stdexcept>

namespace norvale::release {

QByteArray readWholeFile(const std::string &path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) {
    throw std::runtime_error("cannot read " + path + ": " + file.errorString().toStdString());
  }
  return file.readAll();
}

void writeStdout(const QByteArray &bytes) {
  if (std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout) !=
          static_cast<std::size_t>(bytes.size()) ||
      std::fflush(stdout) != 0) {
    throw std::runtime_error("cannot write the output");
  }
}

} // namespace norvale::release
