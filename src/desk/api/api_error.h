#pragma once

#include <QString>

#include <exception>
#include <string>

namespace norvale {

// The one error of every desk or sign-in failure: a gRPC status code and a message shown to the
// user verbatim.
class ApiError : public std::exception {
public:
  ApiError(int code, QString message);

  int code() const { return code_; }
  const QString &message() const { return message_; }
  const char *what() const noexcept override { return what_.c_str(); }

  // True for a refusal that asks for the second factor (code 16 naming it).
  bool isSecondFactorRequired() const;

  // Turns any failure into an ApiError: an ApiError stays as it is, a gRPC error keeps its code
  // (14 reads "Cannot reach the server (…)."), anything else is code 2 with its text.
  static ApiError from(const std::exception_ptr &failure);
  static ApiError fromGrpc(int code, const QString &message);

  // "NOT_FOUND" for 5 and so on; "UNKNOWN" for codes beyond 16.
  static QString codeName(int code);

private:
  int code_;
  QString message_;
  std::string what_;
};

} // namespace norvale
