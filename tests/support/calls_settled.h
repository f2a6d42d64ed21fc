#pragma once

#include "patience.h"
#include "rpc/grpc_bridge.h"

#include <chrono>

namespace norvale::test {

// True once every call of the sessions a test closed has ended, as the app waits for before it quits.
// A closed session's calls end with a cancel that gRPC reports from its own threads; a test process
// that ends before the reports arrive leaves their coroutines suspended, which the leak check reports.
inline bool callsSettled() {
  return settleCalls(std::chrono::milliseconds(kPatienceMs));
}

} // namespace norvale::test
