#pragma once

#include <QCoro/QCoroTask>
#include <QEventLoop>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace norvale::test {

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

// Runs a task to its end while the test answers the fake's calls elsewhere.
template <typename T> std::shared_ptr<std::optional<T>> collect(QCoro::Task<T> task) {
  auto result = std::make_shared<std::optional<T>>();
  [](QCoro::Task<T> running, std::shared_ptr<std::optional<T>> into) -> QCoro::Task<> {
    *into = co_await std::move(running);
  }(std::move(task), result);
  return result;
}

inline std::shared_ptr<bool> collect(QCoro::Task<> task) {
  auto finished = std::make_shared<bool>(false);
  [](QCoro::Task<> running, std::shared_ptr<bool> into) -> QCoro::Task<> {
    co_await std::move(running);
    *into = true;
  }(std::move(task), finished);
  return finished;
}

} // namespace norvale::test
