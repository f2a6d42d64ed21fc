/*
 * Reads a regular file into memory up to a limit given by the caller. The path is opened once, the
 * open descriptor is checked, and the bytes then come from that same descriptor. Each failure
 * leaves through fail as an exception, and the descriptor is closed on the way out.
 */
#include "platform/regular_file.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace norvale {

namespace {

constexpr qint64 kChunkBytes = 64 * 1024;

[[noreturn]] void fail(const QString &path, const std::string &why) {
  throw std::runtime_error("cannot read " + path.toStdString() + ": " + why);
}

} // namespace

QByteArray readRegularFile(const QString &path, qint64 readLimit, FinalLink finalLink) {
  // Not blocking on open: opening a FIFO for reading would otherwise wait for a writer.
  const int flags =
      O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (finalLink == FinalLink::refuse ? O_NOFOLLOW : 0);
  const int fd = ::open(QFile::encodeName(path).constData(), flags);
  if (fd < 0) {
    fail(path, std::strerror(errno));
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};

  // Asking the descriptor rather than the path means the file checked is the file read, even if
  // the path is replaced in between.
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    fail(path, std::strerror(errno));
  }
  if (!S_ISREG(status.st_mode)) {
    fail(path, "not a regular file");
  }

  QByteArray bytes;
  bytes.reserve(qMin<qint64>(qMax<qint64>(status.st_size, 0), readLimit));
  char chunk[kChunkBytes];
  while (bytes.size() < readLimit) {
    // With a limit of 100000, a full first read of 65536 bytes leaves 34464 to ask for.
    const ssize_t got =
        ::read(fd, chunk, static_cast<std::size_t>(qMin(kChunkBytes, readLimit - bytes.size())));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      fail(path, std::strerror(errno));
    }
    if (got == 0) {
      break;
    }
    bytes.append(chunk, got);
  }
  return bytes;
}

} // namespace norvale
