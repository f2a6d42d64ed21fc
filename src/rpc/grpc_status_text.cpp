/*
 * Turns a numeric gRPC status into its name and recognises one particular refusal by code and
 * message.
 */
#include "rpc/grpc_status_text.h"

#include <grpcpp/support/status_code_enum.h>

#include <array>

namespace norvale {

QString grpcCodeName(int code) {
  // The position is the code, so the order must stay: 16 gives "UNAUTHENTICATED", while 17 and -1
  // fall outside.
  static constexpr std::array<const char *, 17> names{
      "OK",        "CANCELLED",      "UNKNOWN",           "INVALID_ARGUMENT",   "DEADLINE_EXCEEDED",
      "NOT_FOUND", "ALREADY_EXISTS", "PERMISSION_DENIED", "RESOURCE_EXHAUSTED", "FAILED_PRECONDITION",
      "ABORTED",   "OUT_OF_RANGE",   "UNIMPLEMENTED",     "INTERNAL",           "UNAVAILABLE",
      "DATA_LOSS", "UNAUTHENTICATED"};
  if (code < 0 || code >= static_cast<int>(names.size())) {
    return QStringLiteral("UNKNOWN");
  }
  return QString::fromLatin1(names[static_cast<size_t>(code)]);
}

bool isSecondFactorRefusal(int code, const QString &message) {
  // Both must hold: code 16 with "Second Factor required" matches, code 7 with that text does not.
  return code == grpc::StatusCode::UNAUTHENTICATED &&
         message.toLower().contains(QLatin1String("second factor"));
}

} // namespace norvale
