#include "update/install_location.h"

#include "platform/app_paths.h"
#include "update/updater_texts.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#if defined(Q_OS_LINUX)
#include <sys/xattr.h>
#endif
#include <unistd.h>

namespace norvale {

std::optional<QString> appPathFromExecutable(const QString &executablePath) {
  const QStringList parts = executablePath.split(QLatin1Char('/'));
  for (qsizetype i = parts.size() - 1; i >= 0; --i) {
    if (!parts[i].endsWith(QStringLiteral(".app"))) {
      continue;
    }
    if (parts.size() - i - 1 >= 2 && parts[i + 1] == QStringLiteral("Contents")) {
      return parts.mid(0, i + 1).join(QLatin1Char('/'));
    }
    return std::nullopt;
  }
  return std::nullopt;
}

namespace {

// Whether a group is this user's private group: named after the user, the user's primary group,
// and with no other member. Write for it is write for nobody else.
bool isPrivateGroup(gid_t gid) {
  const struct passwd *user = ::getpwuid(::getuid());
  const struct group *group = ::getgrgid(gid);
  return user && group && user->pw_gid == gid && group->gr_name && user->pw_name &&
         std::strcmp(group->gr_name, user->pw_name) == 0 && (!group->gr_mem || !group->gr_mem[0]);
}

#if defined(Q_OS_LINUX)
// The entries of a POSIX access ACL as the kernel stores them in its attribute: a 4-byte version,
// then 8 bytes per entry (tag, permissions, id), little-endian.
constexpr std::uint32_t kAclVersion = 2;
constexpr std::uint16_t kAclUser = 0x02;
constexpr std::uint16_t kAclGroupObj = 0x04;
constexpr std::uint16_t kAclGroup = 0x08;
constexpr std::uint16_t kAclMask = 0x10;
constexpr std::uint16_t kAclWrite = 0x02;

std::uint32_t littleEndian(const unsigned char *bytes, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) {
    value = (value << 8) | bytes[i];
  }
  return value;
}

#endif

// Whether an access ACL lets another account write: a named user, or a group (the owning group
// too) other than this user's private group, whose entry grants write within the mask. The mode's
// group bits then show only the mask, so they alone cannot tell. An ACL that cannot be read
// counts as one that grants write.
bool aclLetsOthersWrite(const QByteArray &path, const struct stat &status) {
#if !defined(Q_OS_LINUX)
  // The POSIX access ACL in this form is Linux's; macOS keeps its own kind of ACL.
  Q_UNUSED(path);
  Q_UNUSED(status);
  return false;
#else
  unsigned char acl[4 + 8 * 512];
  const ssize_t size = ::lgetxattr(path.constData(), "system.posix_acl_access", acl, sizeof acl);
  if (size < 0) {
    return errno != ENODATA && errno != ENOTSUP;
  }
  if (size < 4 || (size - 4) % 8 != 0 || littleEndian(acl, 4) != kAclVersion) {
    return true;
  }
  std::uint16_t mask = 0x07;
  for (ssize_t at = 4; at < size; at += 8) {
    if (littleEndian(acl + at, 2) == kAclMask) {
      mask = static_cast<std::uint16_t>(littleEndian(acl + at + 2, 2));
    }
  }
  for (ssize_t at = 4; at < size; at += 8) {
    const std::uint32_t tag = littleEndian(acl + at, 2);
    const std::uint32_t permissions = littleEndian(acl + at + 2, 2);
    const std::uint32_t id = littleEndian(acl + at + 4, 4);
    if (!(permissions & mask & kAclWrite)) {
      continue;
    }
    if ((tag == kAclUser && id != ::getuid()) || (tag == kAclGroupObj && !isPrivateGroup(status.st_gid)) ||
        (tag == kAclGroup && !isPrivateGroup(id))) {
      return true;
    }
  }
  return false;
#endif
}

// Whether only this account (and the superuser, who can change anything anyway) can change what
// is at path. A folder that another account can write lets it swap the app for its own between
// two steps of the update.
bool onlyUsCanChange(const QByteArray &path, const struct stat &status) {
  if (status.st_uid != ::getuid() && status.st_uid != 0) {
    return false;
  }
  if (status.st_mode & S_IWOTH) {
    return false;
  }
  if ((status.st_mode & S_IWGRP) && !isPrivateGroup(status.st_gid)) {
    return false;
  }
  return !aclLetsOthersWrite(path, status);
}

// Whether a folder above the app's folder keeps others from renaming what it holds: one only we
// can change, or a sticky one of ours or the superuser's (as /tmp), in which nobody renames
// another's entry.
bool guardsItsEntries(const QByteArray &path, const struct stat &status) {
  const bool oursOrSystem = status.st_uid == ::getuid() || status.st_uid == 0;
  return onlyUsCanChange(path, status) || (oursOrSystem && (status.st_mode & S_ISVTX));
}

// The first place another account can change: the bundle or its folder, or any folder above them
// up to the root, in which another account could rename the app's folder away and plant its own.
std::optional<QString> sharedPlace(const QString &app, const QString &folder) {
  for (const QString &path : {app, folder}) {
    const QByteArray encoded = QFile::encodeName(path);
    struct stat status {};
    if (::lstat(encoded.constData(), &status) == 0 && !onlyUsCanChange(encoded, status)) {
      return path;
    }
  }
  // Through links to where they lead: that is where the folders are renamed.
  QString above = QFileInfo(folder).canonicalFilePath();
  while (!above.isEmpty() && above != QStringLiteral("/")) {
    above = QFileInfo(above).path();
    const QByteArray encoded = QFile::encodeName(above);
    struct stat status {};
    if (::lstat(encoded.constData(), &status) != 0 || !guardsItsEntries(encoded, status)) {
      return above;
    }
  }
  return std::nullopt;
}

// Writes and removes a probe file of a name nobody can guess, created afresh: never through a
// link or into a file that someone placed there.
bool canWriteIn(const QString &folder, qint64 processId) {
  const QString name = QStringLiteral("/.morvel-update-probe-%1-%2")
                           .arg(processId)
                           .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
  const QByteArray path = QFile::encodeName(folder + name);
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    return false;
  }
  const bool written = ::write(fd, "x", 1) == 1;
  const bool closed = ::close(fd) == 0;
  const bool removed = ::unlink(path.constData()) == 0;
  return written && closed && removed;
}

} // namespace

std::optional<QString> installLocationProblem(const std::optional<QString> &appPath, const QString &appName,
                                              qint64 processId) {
  if (!appPath) {
    return updater_texts::notInBundle(appName);
  }
  if (appPath->startsWith(QStringLiteral("/Volumes/")) ||
      appPath->contains(QStringLiteral("/AppTranslocation/"))) {
    return updater_texts::moveToApplications(appName);
  }
  const qsizetype slash = appPath->lastIndexOf(QLatin1Char('/'));
  const QString folder = slash <= 0 ? QStringLiteral("/") : appPath->left(slash);
  if (!canWriteIn(folder, processId)) {
    return updater_texts::moveToApplications(appName);
  }
  if (const std::optional<QString> shared = sharedPlace(*appPath, folder)) {
    return updater_texts::othersCanChange(appName, *shared);
  }
  return std::nullopt;
}

QString updateDirFor(const QString &bundleId) {
  return applicationDataRoot() + QLatin1Char('/') + bundleId + QStringLiteral("/update");
}

} // namespace norvale
