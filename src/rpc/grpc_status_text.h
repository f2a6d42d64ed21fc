#pragma once

#include <QString>

namespace norvale {

// The standard upper-case name of a gRPC status code: "NOT_FOUND" for 5; "UNKNOWN" beyond 16.
QString grpcCodeName(int code);

// True for a refusal that asks for the second factor: unauthenticated, naming it in any letter case.
// Both the sign-in client and ApiError read a refusal this way.
bool isSecondFactorRefusal(int code, const QString &message);

} // namespace norvale
