/*
 * Reads files with no size limit below the largest qint64 and writes raw bytes to standard output.
 */
#include "file_io.h"

#include "platform/regular_file.h"

#include <cstdio>
#include <limits>

namespace norvale::release {

QByteArray readWholeFile(const std::string &path) {
  return readRegularFile(QString::fromStdString(path), std::numeric_limits<qint64>::max());
}

void writeStdout(const QByteArray &bytes) {
  // The flush brings out write errors that buffering would otherwise hide until exit.
  if (std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout) !=
          static_cast<std::size_t>(bytes.size()) ||
      std::fflush(stdout) != 0) {
    throw std::runtime_error("cannot write the output");
  }
}

} // namespace norvale::release
