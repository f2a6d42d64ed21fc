#include "update/seq_store.h"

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
  QFile in(file());
  if (!in.open(QIODevice::ReadOnly)) {
    return 0;
  }
  const QByteArray text = in.readAll();
  const auto stored = nlohmann::json::parse(text.cbegin(), text.cend(), nullptr, /*allow_exceptions=*/false);
  if (!stored.is_object()) {
    return 0; // also what a parse failure yields
  }
  return manifest_fields::asInt64(manifest_fields::field(stored, "seq")).value_or(0);
}

void SeqStore::accept(qint64 seq) {
  if (highest() >= seq) {
    return;
  }
  std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(directory_).toStdString()));

  const std::string content = nlohmann::json{{"seq", seq}}.dump();
  const QString temporary = temporaryFile();
  {
    Fd out(::open(QFile::encodeName(temporary).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (out.get() < 0) {
      failErrno("cannot open", temporary);
    }
    writeAll(out.get(), content, temporary);
    if (::fsync(out.get()) != 0) {
      failErrno("cannot flush", temporary);
    }
    if (::close(out.release()) != 0) {
      failErrno("cannot close", temporary);
    }
  }
  if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(file()).constData()) != 0) {
    failErrno("cannot rename", temporary);
  }
  syncDirectory(directory_);
}

} // namespace norvale
