#pragma once

// Helpers that run coroutine tasks inside a test. QCoro::waitFor of QCoro 0.8 never returns when
// the task throws, so tests use these instead: a failure always reaches the test.

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTimer>
#include <QtGlobal>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace norvale::test {

// How long await() lets a task run by default: far beyond what any task of a test needs on a loaded
// machine, and well inside the test's own time limit, so that a task that never ends is reported by
// name instead of as a killed test.
inline constexpr std::chrono::milliseconds kAwaitTimeout{60000};

// Thrown by await() when the task has not ended in time.
class AwaitTimeout : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Runs the event loop until the task ends and yields its value or rethrows its failure. A task that
// is still running after `timeout` fails the test: the failure is printed at once and await() throws
// AwaitTimeout. The abandoned task may still finish later; it then writes only into state of its own.
template <class T> T await(QCoro::Task<T> task, std::chrono::milliseconds timeout = kAwaitTimeout) {
  struct Outcome {
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::exception_ptr failure;
    bool done = false;
    QEventLoop loop;
  };
  auto outcome = std::make_shared<Outcome>();
  auto run = [](QCoro::Task<T> awaited, std::shared_ptr<Outcome> into) -> QCoro::Task<void> {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await std::move(awaited);
        into->value = true;
      } else {
        into->value = co_await std::move(awaited);
      }
    } catch (...) {
      into->failure = std::current_exception();
    }
    into->done = true;
    into->loop.quit();
  };
  QCoro::Task<void> runner = run(std::move(task), outcome);
  if (!outcome->done) {
    QTimer::singleShot(timeout, &outcome->loop, [loop = &outcome->loop] { loop->exit(1); });
    outcome->loop.exec();
  }
  if (!outcome->done) {
    const std::string message =
        "test::await: the task did not end within " + std::to_string(timeout.count()) + " ms";
    qCritical("%s", message.c_str());
    throw AwaitTimeout(message);
  }
  if (outcome->failure) {
    std::rethrow_exception(outcome->failure);
  }
  if constexpr (!std::is_void_v<T>) {
    return std::move(*outcome->value);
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
