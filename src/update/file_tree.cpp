#include "update/file_tree.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace norvale {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void cannotRemove(const fs::path &path, const std::string &why) {
  throw std::runtime_error("cannot remove " + path.string() + ": " + why);
}

void removeBelow(const fs::path &path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) {
    if (errno == ENOENT) {
      return;
    }
    cannotRemove(path, std::strerror(errno));
  }
  if (S_ISDIR(status.st_mode)) {
    if ((status.st_mode & S_IRWXU) != S_IRWXU && ::chmod(path.c_str(), status.st_mode | S_IRWXU) != 0) {
      cannotRemove(path, std::strerror(errno));
    }
    std::error_code error;
    for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
      removeBelow(it->path());
    }
    if (error) {
      cannotRemove(path, error.message());
    }
    if (::rmdir(path.c_str()) != 0) {
      cannotRemove(path, std::strerror(errno));
    }
    return;
  }
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    cannotRemove(path, std::strerror(errno));
  }
}

} // namespace

void removeTree(const QString &path) {
  removeBelow(fs::path(QFile::encodeName(path).toStdString()));
}

bool somethingAt(const QString &path) {
  struct stat status {};
  return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

} // namespace norvale
