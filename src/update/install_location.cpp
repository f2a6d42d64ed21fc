#include "update/install_location.h"

#include "platform/app_paths.h"
#include "update/updater_texts.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringList>

#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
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

// Whether only this account (and the superuser, who can change anything anyway) can change what
// is at path. A folder that another account can write lets it swap the app for its own between
// two renames of the update; a group that is this user's private group is no other account.
bool onlyUsCanChange(const struct stat &status) {
  const uid_t me = ::getuid();
  if (status.st_uid != me && status.st_uid != 0) {
    return false;
  }
  if (status.st_mode & S_IWOTH) {
    return false;
  }
  if (!(status.st_mode & S_IWGRP)) {
    return true;
  }
  const struct passwd *user = ::getpwuid(me);
  const struct group *group = ::getgrgid(status.st_gid);
  return user && group && user->pw_gid == status.st_gid && group->gr_name && user->pw_name &&
         std::strcmp(group->gr_name, user->pw_name) == 0 && (!group->gr_mem || !group->gr_mem[0]);
}

// The first of the bundle and its folder that another account can change, or none.
std::optional<QString> sharedPlace(const QString &app, const QString &folder) {
  for (const QString &path : {app, folder}) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) == 0 && !onlyUsCanChange(status)) {
      return path;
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
