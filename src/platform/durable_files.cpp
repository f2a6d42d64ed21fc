/*
 * Gets file contents and folder entries onto the disk with fsync, and swaps two folders through
 * the system's own exchange call. A tree is flushed from the inside out: what a folder holds goes
 * before the folder itself, and the parent of the whole tree last. Appending and exchanging end
 * with the same folder flush when they changed a name. Failure texts are made from errno.
 */
#include "platform/durable_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace norvale {

namespace {

// Reads errno, so it has to run before another system call replaces the value; code that finds a
// failure by itself sets errno first.
std::string failure(const char *what, const std::string &path) {
  return std::string(what) + " " + path + ": " + std::strerror(errno);
}

// Works on the text alone: "log" gives ".", "/data" gives "/" and "/data/app" gives "/data".
std::string parentOf(const std::string &path) {
  const std::string::size_type slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Closes a descriptor on every way out.
class Descriptor {
public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  Descriptor(const Descriptor &) = delete;
  Descriptor &operator=(const Descriptor &) = delete;
  int get() const { return fd_; }

private:
  int fd_;
};

// Flushes the folder open at fd and everything below it; path only names it in a failure.
std::string flushFolderTree(int fd, const std::string &path) {
  // Collected before descending, so that the listing is closed by then and each level keeps just
  // one descriptor open.
  std::vector<std::string> names;
  {
    // closedir also closes the descriptor behind the listing, so it gets a duplicate and fd stays
    // usable. The two share one read position, hence the rewind.
    DIR *listing = ::fdopendir(::dup(fd));
    if (!listing) {
      return failure("cannot list", path);
    }
    ::rewinddir(listing);
    while (const dirent *entry = ::readdir(listing)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") {
        names.push_back(name);
      }
    }
    ::closedir(listing);
  }
  for (const std::string &name : names) {
    const std::string inner = path + "/" + name;
    struct stat status {};
    if (::fstatat(fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      return failure("cannot read", inner);
    }
    // Links, sockets and pipes match neither branch: they are not opened, and only their names are
    // flushed, with the folder.
    if (S_ISDIR(status.st_mode)) {
      const Descriptor folder(::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (folder.get() < 0) {
        return failure("cannot open", inner);
      }
      if (std::string error = flushFolderTree(folder.get(), inner); !error.empty()) {
        return error;
      }
    } else if (S_ISREG(status.st_mode)) {
      const Descriptor file(::openat(fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
      if (file.get() < 0) {
        return failure("cannot open", inner);
      }
      if (::fsync(file.get()) != 0) {
        return failure("cannot flush", inner);
      }
    }
  }
  if (::fsync(fd) != 0) {
    return failure("cannot flush", path);
  }
  return {};
}

} // namespace

std::string flushTree(const std::string &path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) {
    return failure("cannot read", path);
  }
  if (S_ISDIR(status.st_mode)) {
    const Descriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.get() < 0) {
      return failure("cannot open", path);
    }
    if (std::string error = flushFolderTree(folder.get(), path); !error.empty()) {
      return error;
    }
  } else {
    // O_NOFOLLOW turns a link given as path into an error here, whereas a link inside a tree is
    // passed over.
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (file.get() < 0) {
      return failure("cannot open", path);
    }
    if (::fsync(file.get()) != 0) {
      return failure("cannot flush", path);
    }
  }
  return flushFolder(parentOf(path));
}

std::string flushFolder(const std::string &path) {
  const Descriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) {
    return failure("cannot open", path);
  }
  if (::fsync(folder.get()) != 0) {
    return failure("cannot flush", path);
  }
  return {};
}

std::string appendLineDurably(const std::string &file, const std::string &line) {
  // Opening without O_CREAT first tells an existing file from a new one; only a new one adds a
  // name to flush in the folder.
  bool created = false;
  int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    created = fd >= 0;
  }
  const Descriptor journal(fd);
  if (journal.get() < 0) {
    return failure("cannot open", file);
  }
  // One write, so that a line is never interleaved with another writer's.
  const std::string text = line + "\n";
  const ssize_t written = ::write(journal.get(), text.data(), text.size());
  if (written < 0) {
    return failure("cannot write", file);
  }
  if (static_cast<std::string::size_type>(written) != text.size()) {
    // A short write, say 12 of 20 bytes, sets no errno, so one is supplied for the text.
    errno = EIO;
    return failure("cannot write", file);
  }
  if (::fsync(journal.get()) != 0) {
    return failure("cannot flush", file);
  }
  return created ? flushFolder(parentOf(file)) : std::string();
}

ExchangeResult exchangeFolders(const std::string &first, const std::string &second, std::string &error) {
  for (const std::string &path : {first, second}) {
    struct stat status {};
    // lstat looks at a link itself, not its target, so a link to a folder fails the check below.
    if (::lstat(path.c_str(), &status) != 0) {
      error = failure("cannot read", path);
      return ExchangeResult::notExchanged;
    }
    if (!S_ISDIR(status.st_mode)) {
      errno = ENOTDIR;
      error = failure("cannot exchange", path);
      return ExchangeResult::notExchanged;
    }
  }
#if defined(__linux__)
  const int exchanged = ::renameat2(AT_FDCWD, first.c_str(), AT_FDCWD, second.c_str(), RENAME_EXCHANGE);
#elif defined(__APPLE__)
  const int exchanged = ::renamex_np(first.c_str(), second.c_str(), RENAME_SWAP);
#else
  errno = ENOSYS;
  const int exchanged = -1;
#endif
  if (exchanged != 0) {
    // Decided before the text is built, while errno is still the exchange's own.
    const bool unsupported = errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == ENOTSUP;
    error = failure("cannot exchange", first + " and " + second);
    return unsupported ? ExchangeResult::unsupported : ExchangeResult::notExchanged;
  }
  for (const std::string &folder : {parentOf(first), parentOf(second)}) {
    // The exchange has already happened, so a failure here must not be reported as notExchanged.
    // With a common parent, the second round flushes the same folder again.
    if (std::string flushed = flushFolder(folder); !flushed.empty()) {
      error = flushed;
      return ExchangeResult::exchangedNotFlushed;
    }
  }
  return ExchangeResult::exchanged;
}

} // namespace norvale
