#pragma once

#include <QCoreApplication>
#include <QString>

// The words of the desk's calls, where the service gives none of its own.
namespace norvale::api_texts {

// gRPC's status text is joined in as it is, never used as a format.
inline QString cannotReachServer(const QString &status) {
  return QCoreApplication::translate("api_texts", "Cannot reach the server (%1).").arg(status);
}
inline QString unknownError() {
  return QCoreApplication::translate("api_texts", "Unknown error");
}

} // namespace norvale::api_texts
