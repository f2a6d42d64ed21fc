#pragma once

// Helpers that run coroutine tasks inside a test. QCoro::waitFor of QCoro 0.8 never returns when
// the task throws, so tests use these instead: a failure always reaches the test.

#include <QCoro/QCoroTask>
#include <QEventLoop>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace norvale::test {

// Runs the event loop until the task ends and yields its value or rethrows its failure.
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

// What a collected task has come to: still running, finished with a value, or failed. Reading the
// value of a failed task throws a description of its failure, so a test that expected a value
// reports what went wrong instead of a bare "false".
template <class T> class Collected {
public:
  bool finished() const { return value_.has_value() || failure_ != nullptr; }
  const std::exception_ptr &failure() const { return failure_; }

  // True once the task has finished with a value.
  explicit operator bool() const {
    throwIfFailed();
    return value_.has_value();
  }
  T &operator*() {
    throwIfFailed();
    if (!value_) {
      throw std::logic_error("the collected task has not finished");
    }
    return *value_;
  }
  T *operator->() { return &**this; }

  void finish(T value) { value_ = std::move(value); }
  void fail(std::exception_ptr failure) { failure_ = std::move(failure); }

private:
  void throwIfFailed() const {
    if (!failure_) {
      return;
    }
    try {
      std::rethrow_exception(failure_);
    } catch (const std::exception &error) {
      throw std::runtime_error(std::string("the collected task failed: ") + error.what());
    } catch (...) {
      throw std::runtime_error("the collected task failed");
    }
  }

  std::optional<T> value_;
  std::exception_ptr failure_;
};

template <> class Collected<void> : public Collected<bool> {};

// Runs a task to its end while the test answers the fake's calls elsewhere; its value or its failure
// is kept.
template <typename T> std::shared_ptr<Collected<T>> collect(QCoro::Task<T> task) {
  auto result = std::make_shared<Collected<T>>();
  [](QCoro::Task<T> running, std::shared_ptr<Collected<T>> into) -> QCoro::Task<> {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await std::move(running);
        into->finish(true);
      } else {
        T value = co_await std::move(running);
        into->finish(std::move(value));
      }
    } catch (...) {
      into->fail(std::current_exception());
    }
  }(std::move(task), result);
  return result;
}

} // namespace norvale::test
