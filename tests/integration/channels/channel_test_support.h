#pragma once

#include "desk/api/api_error.h"
#include "desk/api/grpc_desk_api.h"
#include "identity/grpc_identity_transport.h"
#include "identity/identity_sign_in.h"
#include "rpc/service_channel.h"
#include "task_helpers.h"
#include "test_desk_server.h"

#include <QCoro/QCoroTask>
#include <QProcess>
#include <QTemporaryDir>

#include <optional>

namespace norvale::test {

inline Endpoint deskAt(int port, const QString &authority = QStringLiteral("desk.norvale.test")) {
  return Endpoint{QStringLiteral("127.0.0.1"), port, authority, false};
}

// The ApiError a task fails with; none when it succeeds.
template <class T> std::optional<ApiError> failureOf(QCoro::Task<T> task) {
  try {
    await(std::move(task));
  } catch (const ApiError &error) {
    return error;
  }
  return std::nullopt;
}

// The status code a task fails with; -1 when it succeeds, so a check of it fails instead of
// reading an empty optional.
template <class T> int failureCodeOf(QCoro::Task<T> task) {
  const std::optional<ApiError> failure = failureOf(std::move(task));
  return failure ? failure->code() : -1;
}

// How a watch ends once its call is cancelled: events already on their way may still arrive
// first. -1 when it ends normally or goes on delivering.
inline int endCodeOf(DeskEventStream &watch) {
  for (int event = 0; event < 10000; ++event) {
    try {
      if (!await(watch.next())) {
        return -1;
      }
    } catch (const ApiError &error) {
      return error.code();
    }
  }
  return -1;
}

// A certificate for desk.norvale.test signed by a throwaway CA of its own, made with openssl.
inline bool makeForeignCertificate(const QTemporaryDir &dir) {
  QProcess openssl;
  openssl.start(QStringLiteral("openssl"),
                {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-days",
                 "1", "-subj", "/CN=desk.norvale.test", "-addext", "subjectAltName=DNS:desk.norvale.test",
                 "-keyout", dir.filePath("foreign.key"), "-out", dir.filePath("foreign.crt")});
  return openssl.waitForFinished(20000) && openssl.exitStatus() == QProcess::NormalExit &&
         openssl.exitCode() == 0;
}

} // namespace norvale::test
