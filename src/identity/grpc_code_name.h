#pragma once

#include <QString>

namespace norvale {

// The standard upper-case name of a gRPC status code: "NOT_FOUND" for 5; "UNKNOWN" beyond 16.
QString grpcCodeName(int code);

} // namespace norvale
