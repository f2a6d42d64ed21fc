/*
 * Turns whatever a call threw into one ApiError by rethrowing it and catching from the most
 * specific type to the least. gRPC failures go on through fromGrpc, which settles the wording.
 */
#include "desk/api/api_error.h"

#include "desk/api/api_texts.h"
#include "rpc/grpc_error.h"
#include "rpc/grpc_status_text.h"

#include <grpcpp/support/status_code_enum.h>

namespace norvale {

// what_ holds the UTF-8 bytes that what() points into; it is declared after message_, so message_
// is already filled here.
ApiError::ApiError(int code, QString message)
    : code_(code), message_(std::move(message)), what_(message_.toStdString()) {}

bool ApiError::isSecondFactorRequired() const {
  return isSecondFactorRefusal(code_, message_);
}

QString ApiError::codeName(int code) {
  return grpcCodeName(code);
}

ApiError ApiError::fromGrpc(int code, const QString &message) {
  // An empty status message gives way to the code's name: code 5 without text reads NOT_FOUND.
  const QString text = message.isEmpty() ? codeName(code) : message;
  if (code == grpc::StatusCode::UNAVAILABLE) {
    return ApiError(code, api_texts::cannotReachServer(text));
  }
  return ApiError(code, text);
}

ApiError ApiError::from(const std::exception_ptr &failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const ApiError &error) {
    return error;
  } catch (const GrpcError &error) {
    return fromGrpc(error.code(), QString::fromStdString(error.message()));
  } catch (const std::exception &error) {
    return ApiError(grpc::StatusCode::UNKNOWN, QString::fromUtf8(error.what()));
  } catch (...) {
    return ApiError(grpc::StatusCode::UNKNOWN, api_texts::unknownError());
  }
}

} // namespace norvale
