#include "update/app_identity.h"

namespace norvale {

QString AppIdentity::label() const {
  return QStringLiteral("Version %1 %2 (%3)").arg(version, channel).arg(build);
}

QString AppIdentity::headerValue() const {
  return QStringLiteral("%1/%2+%3").arg(id, version).arg(build);
}

const AppIdentity &AppIdentity::current() {
  static const AppIdentity identity{QStringLiteral("norvale"),
                                    QStringLiteral("Norvale"),
                                    QStringLiteral("com.morvel.norvale"),
                                    QStringLiteral("1.0.0"),
                                    10,
                                    QStringLiteral("Beta")};
  return identity;
}

} // namespace norvale
