#pragma once

// Coroutine helpers of the app, and the one rule every coroutine here follows:
//
// GCC 12 destroys a temporary that lives inside a co_await expression twice when the coroutine
// suspends: a lambda converted to a std::function parameter, a brace-initialised record, a record
// bound to a reference parameter. A minimal reproducer built with -fsanitize=address reports a
// double free in each of these cases (tests/toolchain/co_await_temporaries.cpp); arguments that
// are named variables, copied or moved, are fine. So a task whose arguments need a temporary is
// made as a named local first and then awaited by name:
//
//   QCoro::Task<Ticket> call = change(*api, target);   // not: co_await change(*api, Ticket{...})
//   result = co_await std::move(call);

#include "desk/state/desk_state_log.h"

#include <QCoro/QCoroTask>

#include <exception>

namespace norvale {

// Lets a task run on without anyone awaiting it. The tasks handed here catch their own failures; a
// failure that still escapes is logged here rather than lost inside an unawaited task. Its text
// never holds a token, password or code: those never travel in exceptions.
inline void startDetached(QCoro::Task<> task) {
  [](QCoro::Task<> running) -> QCoro::Task<> {
    try {
      co_await std::move(running);
    } catch (...) {
      warnSwallowed("Background work", std::current_exception());
    }
  }(std::move(task));
}

} // namespace norvale
