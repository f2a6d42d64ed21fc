/*
 * Copies a built app bundle into an output directory once its Info.plist values and its executable
 * have been checked. The checks come first, then the removal of an earlier copy at the target,
 * then the copying, so a bundle that fails a check leaves the earlier output as it was. Failures
 * leave as exceptions; on success one line with the target path, bundle id and build goes to
 * standard output.
 */
#include "command_line.h"
#include "commands.h"
#include "file_io.h"

#include "platform/plist_reader.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace norvale::release {

namespace {

// An empty value counts as a missing key, so the caller gets non-empty text or an exception naming
// the plist and the key.
QString plistValue(const QString &bundle, const char *key) {
  const QString plist = bundle + QStringLiteral("/Contents/Info.plist");
  const std::optional<QString> value =
      readPlistValue(readWholeFile(plist.toStdString()), QString::fromLatin1(key));
  if (!value || value->isEmpty()) {
    throw std::runtime_error(plist.toStdString() + " has no " + key);
  }
  return *value;
}

// Copies every file of the app (the contents of links, never the links) with its permissions.
void copyBundle(const QString &from, const QString &to) {
  QDirIterator files(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString source = files.next();
    // With from "b/X.app" and source "b/X.app/Contents/Info.plist", mid leaves
    // "/Contents/Info.plist", which keeps the layout of the tree under to.
    const QString target = to + source.mid(from.size());
    if (!QDir().mkpath(QFileInfo(target).path()) ||
        !QFile::copy(QFileInfo(source).canonicalFilePath(), target)) {
      throw std::runtime_error("cannot copy " + source.toStdString() + " to " + target.toStdString());
    }
    QFile::setPermissions(target, QFile::permissions(source));
  }
}

} // namespace

// Lays out the app bundle of a build for publishing: a copy with plain files only, whose
// Info.plist names the bundle id, the build and an executable that is there.
int bundleCommand(const std::vector<std::string> &args) {
  const CommandLine line(args, {"app", "out"});
  if (!line.positionals().empty()) {
    throw UsageError("bundle takes no file argument");
  }
  // Cleaning drops a trailing slash; "b/X.app/" would otherwise fail the ".app" suffix test below.
  const QString app = QDir::cleanPath(QString::fromStdString(line.required("app")));
  const QString outDir = QString::fromStdString(line.required("out"));
  if (!app.endsWith(QStringLiteral(".app")) || !QFileInfo(app).isDir()) {
    throw std::runtime_error(app.toStdString() + " is not an app bundle of a build");
  }
  const QString bundleId = plistValue(app, "CFBundleIdentifier");
  const QString build = plistValue(app, "CFBundleVersion");
  const QString executable = plistValue(app, "CFBundleExecutable");
  if (!QFileInfo(app + QStringLiteral("/Contents/MacOS/") + executable).isExecutable()) {
    throw std::runtime_error(app.toStdString() + " has no executable Contents/MacOS/" +
                             executable.toStdString());
  }

  const QString target = QDir(outDir).filePath(QFileInfo(app).fileName());
  // QFile::copy refuses to overwrite, and files that the new build no longer has would linger, so
  // the old copy is removed whole.
  if (QFileInfo::exists(target) && !QDir(target).removeRecursively()) {
    throw std::runtime_error("cannot replace " + target.toStdString());
  }
  copyBundle(app, target);
  writeStdout((target + QLatin1Char(' ') + bundleId + QStringLiteral(" build ") + build + QLatin1Char('\n'))
                  .toUtf8());
  return 0;
}

} // namespace norvale::release
