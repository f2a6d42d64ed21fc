#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>

namespace norvale {

// A one-shot event that one coroutine waits for and anyone may complete, once; completing it again
// does nothing. The waiter resumes from the event loop, never inside complete().
class Completion : public QObject {
  Q_OBJECT

public:
  bool isComplete() const { return complete_; }
  void complete();

  // Waits until the completion is complete; returns at once when it already is. Takes shared
  // ownership so that the completion outlives the wait.
  static QCoro::Task<> wait(std::shared_ptr<Completion> completion);

Q_SIGNALS:
  void completed();

private:
  bool complete_ = false;
};

} // namespace norvale
