/*
 * Picks the platform's installer tools at compile time and puts a runnable copy of the swap tool
 * into the update directory. The copy is made under a ".part" name, given its mode, flushed, and
 * only then renamed, so the final name never holds a half-written file. A failure of any of these
 * steps throws std::runtime_error.
 */
#include "platform/installer_tools.h"

#include "platform/linux_installer_tools.h"
#include "platform/mac_installer_tools.h"

#include "platform/durable_files.h"

#include <QCoreApplication>
#include <QFile>

#include <stdexcept>
#include <utility>

namespace norvale {

std::unique_ptr<InstallerTools> InstallerTools::forThisSystem(SignatureCheck signatureCheck) {
#if defined(Q_OS_MACOS)
  Q_UNUSED(signatureCheck);
  return std::make_unique<MacInstallerTools>();
#else
  return std::make_unique<LinuxInstallerTools>(std::move(signatureCheck));
#endif
}

QString InstallerTools::prepareSwapTool(const QString &updateDirectory) const {
  const QString source = swapToolSource_.isEmpty()
                             ? QCoreApplication::applicationDirPath() + QStringLiteral("/norvale-swap")
                             : swapToolSource_;
  const QString target = updateDirectory + QStringLiteral("/norvale-swap");
  const QString partial = target + QStringLiteral(".part");
  // QFile::copy does not overwrite, so a partial file left by an interrupted run would make it
  // fail.
  QFile::remove(partial);
  if (!QFile::copy(source, partial)) {
    throw std::runtime_error("cannot copy the swap tool " + source.toStdString());
  }
  // The helper runs it before anything else is flushed: it must itself be on disk.
  if (!QFile::setPermissions(partial,
                             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
    throw std::runtime_error("cannot prepare the swap tool in " + updateDirectory.toStdString());
  }
  if (const std::string flushed = flushTree(QFile::encodeName(partial).toStdString()); !flushed.empty()) {
    throw std::runtime_error(flushed);
  }
  // QFile::rename refuses an existing target as well, so the earlier copy goes first, once its
  // replacement is complete.
  QFile::remove(target);
  if (!QFile::rename(partial, target)) {
    throw std::runtime_error("cannot prepare the swap tool in " + updateDirectory.toStdString());
  }
  return target;
}

} // namespace norvale
