#include "update/file_tree.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace norvale {

namespace {

[[noreturn]] void cannotRemove(const std::string &path, const std::string &why) {
  throw std::runtime_error("cannot remove " + path + ": " + why);
}

[[noreturn]] void cannotRemove(const std::string &path) {
  cannotRemove(path, std::strerror(errno));
}

// The first entry of the folder open at fd other than "." and "..", or none when it is empty.
std::optional<std::string> firstEntry(int fd, const std::string &shown) {
  DIR *listing = ::fdopendir(::dup(fd));
  if (!listing) {
    cannotRemove(shown);
  }
  ::rewinddir(listing);
  std::optional<std::string> found;
  while (const dirent *entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") {
      found = name;
      break;
    }
  }
  ::closedir(listing);
  return found;
}

// Empties the folder open at fd, which it takes over, at any depth. Names are resolved one level
// at a time and only one folder is open at once, so a tree whose paths are longer than the system
// takes (an archive can unpack one) or deeper than the open files a process may hold goes too.
void removeInside(int fd, std::string shown) {
  std::vector<std::string> down;
  for (;;) {
    const std::optional<std::string> name = firstEntry(fd, shown);
    if (!name) {
      if (down.empty()) {
        ::close(fd);
        return;
      }
      const int parent = ::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      ::close(fd);
      if (parent < 0) {
        cannotRemove(shown);
      }
      fd = parent;
      if (::unlinkat(fd, down.back().c_str(), AT_REMOVEDIR) != 0) {
        const int error = errno;
        ::close(fd);
        cannotRemove(shown, std::strerror(error));
      }
      shown.resize(shown.size() - down.back().size() - 1);
      down.pop_back();
      continue;
    }
    struct stat status {};
    if (::fstatat(fd, name->c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      const int error = errno;
      ::close(fd);
      cannotRemove(shown + "/" + *name, std::strerror(error));
    }
    if (!S_ISDIR(status.st_mode)) {
      if (::unlinkat(fd, name->c_str(), 0) != 0 && errno != ENOENT) {
        const int error = errno;
        ::close(fd);
        cannotRemove(shown + "/" + *name, std::strerror(error));
      }
      continue;
    }
    // A read-only folder of an archive: its entries could not be removed otherwise.
    if ((status.st_mode & S_IRWXU) != S_IRWXU &&
        ::fchmodat(fd, name->c_str(), status.st_mode | S_IRWXU, 0) != 0) {
      const int error = errno;
      ::close(fd);
      cannotRemove(shown + "/" + *name, std::strerror(error));
    }
    const int child = ::openat(fd, name->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int error = errno;
    ::close(fd);
    if (child < 0) {
      cannotRemove(shown + "/" + *name, std::strerror(error));
    }
    fd = child;
    shown += "/" + *name;
    down.push_back(*name);
  }
}

} // namespace

void removeTree(const QString &path) {
  const std::string target = QFile::encodeName(path).toStdString();
  struct stat status {};
  if (::lstat(target.c_str(), &status) != 0) {
    if (errno == ENOENT) {
      return;
    }
    cannotRemove(target);
  }
  if (!S_ISDIR(status.st_mode)) {
    if (::unlink(target.c_str()) != 0 && errno != ENOENT) {
      cannotRemove(target);
    }
    return;
  }
  if ((status.st_mode & S_IRWXU) != S_IRWXU && ::chmod(target.c_str(), status.st_mode | S_IRWXU) != 0) {
    cannotRemove(target);
  }
  const int fd = ::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    cannotRemove(target);
  }
  removeInside(fd, target);
  if (::rmdir(target.c_str()) != 0) {
    cannotRemove(target);
  }
}

bool somethingAt(const QString &path) {
  struct stat status {};
  return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

} // namespace norvale
