#pragma once

// Helpers that run coroutine tasks inside a test. QCoro::waitFor of QCoro 0.8 never returns when
// the task throws, so tests use these instead: a failure always reaches the test.

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QtGlobal>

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

// What a collected task has come to: still running, finished with a value, or failed. It is the
// optional of the value, so that code holding it as one keeps working. A failure is printed when it
// happens, and reading the value of a failed task through this class throws a description of the
// failure, so a test that expected a value reports what went wrong instead of a bare "false".
template <class T> class Collected : public std::optional<T> {
public:
  bool finished() const { return this->has_value() || failure_ != nullptr; }
  const std::exception_ptr &failure() const { return failure_; }

  // True once the task has finished with a value.
  explicit operator bool() const {
    throwIfFailed();
    return this->has_value();
  }
  T &operator*() {
    throwIfFailed();
    if (!this->has_value()) {
      throw std::logic_error("the collected task has not finished");
    }
    return std::optional<T>::operator*();
  }
  T *operator->() { return &**this; }

  void fail(std::exception_ptr failure) {
    failure_ = std::move(failure);
    qCritical("%s", describe().c_str());
  }

private:
  std::string describe() const {
    try {
      std::rethrow_exception(failure_);
    } catch (const std::exception &error) {
      return std::string("the collected task failed: ") + error.what();
    } catch (...) {
      return "the collected task failed";
    }
  }
  void throwIfFailed() const {
    if (failure_) {
      throw std::runtime_error(describe());
    }
  }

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
        into->emplace(true);
      } else {
        T value = co_await std::move(running);
        into->emplace(std::move(value));
      }
    } catch (...) {
      into->fail(std::current_exception());
    }
  }(std::move(task), result);
  return result;
}

} // namespace norvale::test
