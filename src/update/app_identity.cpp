/*
 * Describes the running app, as text for people and for a request header, from values fixed at
 * build time.
 */
#include "update/app_identity.h"

#include "norvale/build_settings.h"
#include "update/updater_texts.h"

namespace norvale {

QString AppIdentity::label() const {
  return updater_texts::versionLabel(version, channel, build);
}

// Id norvale, version 1.0.0 and build 10 give norvale/1.0.0+10.
QString AppIdentity::headerValue() const {
  return QStringLiteral("%1/%2+%3").arg(id, version).arg(build);
}

// Built on the first call and shared afterwards; the initialisers must follow the field order of
// AppIdentity.
const AppIdentity &AppIdentity::current() {
  static const AppIdentity identity{QStringLiteral("norvale"),
                                    QStringLiteral("Norvale"),
                                    QStringLiteral("com.morvel.norvale"),
                                    QString::fromUtf8(build::kAppVersion),
                                    build::kBuildNumber,
                                    QString::fromUtf8(build::kAppChannel)};
  return identity;
}

} // namespace norvale
