#pragma once

#include <QString>

namespace norvale {

// Who the running app is: the key of its manifest entry, its bundle, version and build.
struct AppIdentity {
  QString id;
  QString name;
  QString bundleId;
  QString version;
  int build = 0;
  QString channel;

  // "Version 1.0.0 Beta (10)".
  QString label() const;
  // The value of the "x-morvel-app" request header: id/version+build.
  QString headerValue() const;

  // The identity of this build.
  static const AppIdentity &current();
};

} // namespace norvale
