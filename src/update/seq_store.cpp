#include "update/seq_store.h"

#include "platform/regular_file.h"
#include "update/json_document.h"
#include "update/manifest_fields.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace norvale {

namespace {

// A file of ours holds a dozen bytes; a bigger one was not written by us and reads as nothing.
constexpr qint64 kMaxFileBytes = 4096;

[[noreturn]] void failErrno(const std::string &what, const QString &path) {
  throw std::system_error(errno, std::generic_category(), what + " " + path.toStdString());
}

class Fd {
public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd &) = delete;
  Fd &operator=(const Fd &) = delete;
  ~Fd() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

private:
  int fd_;
};

// Removes the file unless dismissed; keeps errno, which the failure being reported is about.
class TemporaryFileGuard {
public:
  explicit TemporaryFileGuard(QByteArray name) : name_(std::move(name)) {}
  TemporaryFileGuard(const TemporaryFileGuard &) = delete;
  TemporaryFileGuard &operator=(const TemporaryFileGuard &) = delete;
  ~TemporaryFileGuard() {
    if (!name_.isEmpty()) {
      const int saved = errno;
      ::unlink(name_.constData());
      errno = saved;
    }
  }
  void dismiss() { name_.clear(); }

private:
  QByteArray name_;
};

void writeAll(int fd, const std::string &content, const QString &path) {
  std::size_t written = 0;
  while (written < content.size()) {
    const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      failErrno("cannot write", path);
    }
    written += static_cast<std::size_t>(n);
  }
}

// Makes the rename itself survive a power cut. Some file systems cannot sync a directory; the
// rename has happened by then, so that is not a failure of accept.
void syncDirectory(const QString &directory) {
  Fd dir(::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) {
    ::fsync(dir.get());
  }
}

} // namespace

SeqStore::SeqStore(QString directory) : directory_(std::move(directory)) {}

QString SeqStore::file() const {
  return directory_ + QStringLiteral("/seq.json");
}

QString SeqStore::temporaryFile() const {
  return file() + QStringLiteral(".tmp");
}

qint64 SeqStore::highest() const {
  QByteArray text;
  try {
    text = readRegularFile(file(), kMaxFileBytes + 1);
  } catch (const std::runtime_error &) {
    return 0; // none, unreadable, or not a regular file
  }
  if (text.size() > kMaxFileBytes) {
    return 0;
  }
  const auto stored =
      json_document::parse(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
  if (!stored || !stored->is_object()) {
    return 0;
  }
  return manifest_fields::asInt64(manifest_fields::field(*stored, "seq")).value_or(0);
}

void SeqStore::accept(qint64 seq) {
  if (highest() >= seq) {
    return;
  }
  std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(directory_).toStdString()));

  const std::string content = nlohmann::json{{"seq", seq}}.dump();
  const QString temporary = temporaryFile();
  const QByteArray temporaryName = QFile::encodeName(temporary);
  // Whatever stands at the temporary name (a stale file of ours, or a link planted to make us write
  // elsewhere) is removed, never written through; the file is then made new, and the name is never
  // followed if something appears there again in between.
  if (::unlink(temporaryName.constData()) != 0 && errno != ENOENT) {
    failErrno("cannot remove", temporary);
  }
  Fd out(::open(temporaryName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (out.get() < 0) {
    failErrno("cannot create", temporary);
  }
  // From here on a failure takes the temporary file away again.
  TemporaryFileGuard guard(temporaryName);
  writeAll(out.get(), content, temporary);
  if (::fsync(out.get()) != 0) {
    failErrno("cannot flush", temporary);
  }
  if (::close(out.release()) != 0) {
    failErrno("cannot close", temporary);
  }
  if (::rename(temporaryName.constData(), QFile::encodeName(file()).constData()) != 0) {
    failErrno("cannot rename", temporary);
  }
  guard.dismiss();
  syncDirectory(directory_);
}

} // namespace norvale
