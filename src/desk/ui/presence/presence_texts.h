#pragma once

#include <QCoreApplication>
#include <QString>

// The words the desk shows outside its window: its desktop notifications.
namespace norvale::presence_texts {

inline QString newTicket(const QString &id) {
  return QCoreApplication::translate("presence_texts", "New ticket %1").arg(id);
}
inline QString routedTo(const QString &id, const QString &group) {
  return QCoreApplication::translate("presence_texts", "%1 routed to %2").arg(id, group);
}
inline QString newTickets(int count) {
  return QCoreApplication::translate("presence_texts", "%n new tickets", nullptr, count);
}

} // namespace norvale::presence_texts
