#pragma once

#include <grpcpp/grpcpp.h>

#include <optional>
#include <string>

namespace norvale::deskd {

// The token of the call's "authorization: Bearer TOKEN" entry; none when there is no such entry.
std::optional<std::string> bearerToken(const grpc::ServerContextBase &context);

} // namespace norvale::deskd
