#pragma once

#include "update/app_identity.h"

namespace norvale::test {

// The app as the update tests install it: version 1.0.0, build 10, a beta.
inline AppIdentity build10() {
  return AppIdentity{QStringLiteral("norvale"),
                     QStringLiteral("Norvale"),
                     QStringLiteral("com.morvel.norvale"),
                     QStringLiteral("1.0.0"),
                     10,
                     QStringLiteral("Beta")};
}

} // namespace norvale::test
