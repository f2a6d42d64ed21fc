#include "platform/linux_installer_tools.h"

#include "platform/plist_reader.h"
#include "platform/regular_file.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <utility>

namespace norvale {

namespace {

namespace fs = std::filesystem;

// Whether an archive entry as bsdtar lists it would land outside the destination.
bool escapesDestination(const QString &entry) {
  if (entry.startsWith(QLatin1Char('/')) || entry.startsWith(QLatin1Char('\\'))) {
    return true;
  }
  const QStringList parts = entry.split(QRegularExpression(QStringLiteral("[/\\\\]")));
  return parts.contains(QStringLiteral(".."));
}

ToolResult refused(const QString &why) {
  return ToolResult{1, {}, why.toUtf8()};
}

// A zip archive begins with a local file header, or with the end record when it is empty.
bool hasZipSignature(const QString &archive) {
  QFile file(archive);
  if (!file.open(QIODevice::ReadOnly)) {
    return false;
  }
  const QByteArray head = file.read(4);
  return head == QByteArray("PK\x03\x04", 4) || head == QByteArray("PK\x05\x06", 4);
}

// Whether the last line of "bsdtar -tvv" names the zip reader, and no compression around the zip.
// bsdtar picks its reader by what the archive looks like, and a tar whose first entry is named
// "PK\3\4" begins like a zip: only this line says which reader it took.
bool readAsZip(const QByteArray &formatLine) {
  return formatLine.startsWith("Archive Format: ZIP") && formatLine.endsWith("Compression: none");
}

// What one line of "bsdtar -tv" says of an entry that is anything but a file or a folder, or
// none. Listing lines look like "-rw-r--r--  0 0 0  531 Dec 16 17:54 NAME".
std::optional<QString> specialEntry(const QString &line) {
  const QChar type = line.isEmpty() ? QLatin1Char('-') : line.front();
  if (type == QLatin1Char('l')) {
    return QStringLiteral("the archive holds a link: ");
  }
  if (type != QLatin1Char('-') && type != QLatin1Char('d')) {
    return QStringLiteral("the archive holds a special file: ");
  }
  if (line.contains(QStringLiteral(" link to "))) {
    return QStringLiteral("the archive holds a hard link: ");
  }
  return std::nullopt;
}

QString tooLarge(qint64 maxBytes) {
  return QStringLiteral("the archive unpacks to more than %1 bytes").arg(maxBytes);
}

QString tooManyEntries() {
  return QStringLiteral("the archive holds more than %1 entries").arg(LinuxInstallerTools::kMaxEntries);
}

// Walks what was unpacked as it is on disk: whatever the listing said, only folders and plain
// files with one name each, within the bounds, are accepted.
std::optional<QString> problemOnDisk(const QString &destination, qint64 maxBytes) {
  std::error_code error;
  qint64 entries = 0;
  qint64 bytes = 0;
  const fs::path root(QFile::encodeName(destination).toStdString());
  fs::recursive_directory_iterator it(root, fs::directory_options::none, error);
  for (const fs::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
    const QString name = QFile::decodeName(it->path().lexically_relative(root).c_str());
    struct stat status {};
    if (::lstat(it->path().c_str(), &status) != 0) {
      return QStringLiteral("cannot read the unpacked ") + name;
    }
    if (S_ISLNK(status.st_mode)) {
      return QStringLiteral("the archive holds a link: ") + name;
    }
    if (!S_ISDIR(status.st_mode) && !S_ISREG(status.st_mode)) {
      return QStringLiteral("the archive holds a special file: ") + name;
    }
    if (S_ISREG(status.st_mode) && status.st_nlink > 1) {
      return QStringLiteral("the archive holds a hard link: ") + name;
    }
    if (++entries > LinuxInstallerTools::kMaxEntries) {
      return tooManyEntries();
    }
    bytes += S_ISREG(status.st_mode) ? status.st_size : 0;
    if (bytes > maxBytes) {
      return tooLarge(maxBytes);
    }
  }
  if (error) {
    return QStringLiteral("cannot read the unpacked archive: ") + QString::fromStdString(error.message());
  }
  return std::nullopt;
}

// Gives every unpacked entry the mode of its kind: folders and files the owner may execute 0755,
// other files 0644. The bundle signature seals the owner's executable bit only, so every other bit
// (write for others, set-id, sticky) would be the archive's word; the signature check that follows
// refuses a bundle whose executable bits are not the signed ones.
std::optional<QString> setModesByKind(const QString &destination) {
  std::error_code error;
  const fs::path root(QFile::encodeName(destination).toStdString());
  fs::recursive_directory_iterator it(root, fs::directory_options::none, error);
  for (const fs::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
    struct stat status {};
    if (::lstat(it->path().c_str(), &status) != 0 || S_ISLNK(status.st_mode)) {
      return QStringLiteral("cannot set the mode of the unpacked ") +
             QFile::decodeName(it->path().lexically_relative(root).c_str());
    }
    const mode_t mode = S_ISDIR(status.st_mode) || (status.st_mode & S_IXUSR) ? 0755 : 0644;
    if (::chmod(it->path().c_str(), mode) != 0) {
      return QStringLiteral("cannot set the mode of the unpacked ") +
             QFile::decodeName(it->path().lexically_relative(root).c_str());
    }
  }
  if (error) {
    return QStringLiteral("cannot read the unpacked archive: ") + QString::fromStdString(error.message());
  }
  return std::nullopt;
}

} // namespace

LinuxInstallerTools::LinuxInstallerTools(SignatureCheck signatureCheck, QString bsdtar)
    : signatureCheck_(std::move(signatureCheck)), bsdtar_(std::move(bsdtar)) {}

qint64 LinuxInstallerTools::maxUnpackedBytes(qint64 archiveBytes) {
  return kMinUnpackedBytes + kMaxUnpackRatio * archiveBytes;
}

QCoro::Task<ToolResult> LinuxInstallerTools::unpackZip(QString archive, QString destination) {
  // bsdtar reads whatever format it recognises; only a zip is an update.
  if (!hasZipSignature(archive)) {
    co_return refused(QStringLiteral("not a zip archive"));
  }
  const qint64 maxBytes = maxUnpackedBytes(QFileInfo(archive).size());
  auto listing = runTool(bsdtar_, {QStringLiteral("-tvvf"), archive});
  const ToolResult listed = co_await std::move(listing);
  if (!listed.succeeded()) {
    co_return listed;
  }
  QList<QByteArray> lines = listed.output.split('\n');
  lines.removeAll(QByteArray());
  if (lines.isEmpty() || !readAsZip(lines.takeLast())) {
    co_return refused(QStringLiteral("not a zip archive"));
  }
  qint64 entries = 0;
  qint64 bytes = 0;
  for (const QByteArray &rawLine : std::as_const(lines)) {
    const QString line = QString::fromUtf8(rawLine);
    const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Mode, links, owner, group, size, month, day, time, then the name, blanks and all.
    static const QRegularExpression head(QStringLiteral("^(\\S+\\s+){8}"));
    const QRegularExpressionMatch headMatch = head.match(line);
    const QString entry = headMatch.hasMatch() ? line.mid(headMatch.capturedLength()) : line;
    if (const std::optional<QString> special = specialEntry(line)) {
      // Where a link points is the archive's text, not ours to repeat.
      const qsizetype arrow = entry.indexOf(QStringLiteral(" -> "));
      const qsizetype hardLink = entry.indexOf(QStringLiteral(" link to "));
      co_return refused(*special + entry.left(arrow >= 0 ? arrow : hardLink));
    }
    if (escapesDestination(entry)) {
      co_return refused(QStringLiteral("archive entry outside the destination: ") + entry);
    }
    if (++entries > kMaxEntries) {
      co_return refused(tooManyEntries());
    }
    bytes += fields.value(4).toLongLong();
    if (bytes > maxBytes) {
      co_return refused(tooLarge(maxBytes));
    }
  }
  // bsdtar refuses ".." and absolute paths on its own too, and never writes through a link that
  // an earlier entry made. Owners and set-id bits are the archive's word, not ours, also as root.
  auto extracting =
      runTool(bsdtar_, {QStringLiteral("-xf"), archive, QStringLiteral("--no-same-owner"),
                        QStringLiteral("--no-same-permissions"), QStringLiteral("-C"), destination});
  const ToolResult extracted = co_await std::move(extracting);
  if (!extracted.succeeded()) {
    co_return extracted;
  }
  if (const std::optional<QString> problem = problemOnDisk(destination, maxBytes)) {
    co_return refused(*problem);
  }
  if (const std::optional<QString> problem = setModesByKind(destination)) {
    co_return refused(*problem);
  }
  co_return extracted;
}

QCoro::Task<> LinuxInstallerTools::clearQuarantine(QString) {
  co_return;
}

QCoro::Task<ToolResult> LinuxInstallerTools::plistValue(QString plist, QString key) {
  // The plist is part of a bundle whose signature has not been checked yet: a FIFO there must not
  // hang the app, nor a link send it reading elsewhere.
  QByteArray document;
  try {
    document = readRegularFile(plist, kMaxPlistBytes + 1, FinalLink::refuse);
  } catch (const std::runtime_error &unreadable) {
    co_return refused(QString::fromUtf8(unreadable.what()));
  }
  const std::optional<QString> value = readPlistValue(document, key);
  if (!value) {
    co_return refused(QStringLiteral("No value at that key path or invalid key path: ") + key);
  }
  co_return ToolResult{0, value->toUtf8(), {}};
}

QCoro::Task<ToolResult> LinuxInstallerTools::verifySignature(QString bundle) {
  auto checking = signatureCheck_(std::move(bundle));
  co_return co_await std::move(checking);
}

QCoro::Task<> LinuxInstallerTools::makeOwnerExecutable(QString file) {
  QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  co_return;
}

QString LinuxInstallerTools::openerScript() {
  // The executable is the one Info.plist names (a bundle may name it other than itself), read as
  // the plain file this build writes: one <key> and its <string>, no entities, no slash.
  return QStringLiteral(R"SH(#!/bin/sh
# Starts an app bundle's executable, as its Info.plist names it, detached from whoever opened it.
set -f
app=$1
plist="$app/Contents/Info.plist"
if [ ! -f "$plist" ] || [ -L "$plist" ]; then
  printf '%s\n' "open: $app has no Info.plist" >&2
  exit 1
fi
name=$(head -c 1048576 -- "$plist" | tr -d '\n\r\t' |
  sed -n 's|.*<key>CFBundleExecutable</key> *<string>\([^<>&/]*\)</string>.*|\1|p')
case $name in
'' | . | ..)
  printf '%s\n' "open: $app names no executable" >&2
  exit 1
  ;;
esac
exe="$app/Contents/MacOS/$name"
if [ ! -f "$exe" ] || [ ! -x "$exe" ]; then
  printf '%s\n' "open: $exe cannot run" >&2
  exit 1
fi
nohup "$exe" </dev/null >/dev/null 2>&1 &
)SH");
}

QString LinuxInstallerTools::prepareOpener(const QString &updateDirectory) {
  const QString path = updateDirectory + QStringLiteral("/open.sh");
  QSaveFile file(path);
  if (file.open(QIODevice::WriteOnly)) {
    file.write(openerScript().toUtf8());
    file.commit();
  }
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return path;
}

SwapCommands LinuxInstallerTools::swapCommands() const {
  return SwapCommands{QStringLiteral("/bin/cp -R -- \"$NEW\" \"$INCOMING\""), QStringLiteral("cp failed"),
                      QString()};
}

} // namespace norvale
