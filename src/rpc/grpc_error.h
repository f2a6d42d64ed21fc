#pragma once

#include <stdexcept>
#include <string>

namespace norvale {

// A failed gRPC call as it leaves the transport: the status code and the status message as received
// (already percent-decoded by grpc). Callers above the transport turn it into their own result types.
class GrpcError : public std::runtime_error {
public:
  GrpcError(int code, std::string message)
      : std::runtime_error(message), code_(code), message_(std::move(message)) {}

  int code() const { return code_; }
  const std::string &message() const { return message_; }

private:
  int code_;
  std::string message_;
};

} // namespace norvale
