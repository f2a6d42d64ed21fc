#pragma once

#include "morvel/care/v1/desk.pb.h"

#include <QString>
#include <QStringList>

namespace norvale {

// The signed-in staff member as the desk sees them.
struct DeskUser {
  QString username;
  // Desk role names without duplicates, in the order the server listed them.
  QStringList roles;
  bool canChange = false;

  // The session's person, or the fallback name when the desk gives none.
  static DeskUser fromSession(const morvel::care::v1::DeskSession &session, const QString &fallbackName);

  bool operator==(const DeskUser &) const = default;
};

} // namespace norvale
