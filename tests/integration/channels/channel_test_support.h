#pragma once

#include "desk/api/api_error.h"
#include "desk/api/grpc_desk_api.h"
#include "identity/grpc_identity_transport.h"
#include "identity/identity_sign_in.h"
#include "identity/service_channel.h"
#include "test_desk_server.h"

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>

#include <exception>
#include <optional>
#include <type_traits>

namespace norvale::test {

inline Endpoint deskAt(int port, const QString &authority = QStringLiteral("desk.norvale.test")) {
  return Endpoint{QStringLiteral("127.0.0.1"), port, authority, false};
}

// Runs the event loop until the task ends and yields its value or rethrows its failure.
// (QCoro::waitFor of QCoro 0.8 never returns when the task throws.)
template <class T> T await(QCoro::Task<T> task) {
  std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
  std::exception_ptr failure;
  bool done = false;
  QEventLoop loop;
  auto run = [&](QCoro::Task<T> awaited) -> QCoro::Task<void> {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await std::move(awaited);
        value = true;
      } else {
        value = co_await std::move(awaited);
      }
    } catch (...) {
      failure = std::current_exception();
    }
    done = true;
    loop.quit();
  };
  QCoro::Task<void> runner = run(std::move(task));
  if (!done) {
    loop.exec();
  }
  if (failure) {
    std::rethrow_exception(failure);
  }
  if constexpr (!std::is_void_v<T>) {
    return std::move(*value);
  }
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
