/*
 * Copies a desk session into a DeskUser; roles listed as a, b, a become a, b.
 */
#include "desk/api/desk_user.h"

namespace norvale {

DeskUser DeskUser::fromSession(const morvel::care::v1::DeskSession &session, const QString &fallbackName) {
  DeskUser user;
  user.username = session.person().empty() ? fallbackName : QString::fromStdString(session.person());
  for (const std::string &role : session.roles()) {
    const QString name = QString::fromStdString(role);
    // A search of the list, not a set, keeps the server's order.
    if (!user.roles.contains(name)) {
      user.roles.append(name);
    }
  }
  user.canChange = session.canchange();
  return user;
}

} // namespace norvale
