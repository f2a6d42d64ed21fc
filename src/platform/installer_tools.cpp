#include "platform/installer_tools.h"

#include "platform/linux_installer_tools.h"
#include "platform/mac_installer_tools.h"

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

} // namespace norvale
