/*
 * Hands each caller its own QSettings object, with format and names spelled out.
 */
#include "platform/app_settings.h"

namespace norvale {

std::unique_ptr<QSettings> openAppSettings() {
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Morvel"),
                                     QStringLiteral("Norvale"));
}

} // namespace norvale
