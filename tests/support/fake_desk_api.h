#pragma once

#include "desk/api/api_error.h"
#include "desk/api/desk_api.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <any>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace norvale::test {

// One unary call made on the FakeDeskApi. It stays pending until the test replies or fails it, in
// any order relative to other calls; the caller resumes from the event loop.
class FakeDeskCall : public QObject {
  Q_OBJECT

public:
  FakeDeskCall(QString method, std::any request, std::optional<QString> token);

  // "getDeskSession", "listTickets", "getTicket", "listGroups", "routeTicket", "setTicketState",
  // "addNote".
  const QString &method() const { return method_; }
  // The request as sent: the request message, or the id (QString) of getTicket.
  template <typename T> const T &request() const { return std::any_cast<const T &>(request_); }
  // The api's token when the call was made.
  const std::optional<QString> &token() const { return token_; }
  bool isSettled() const { return settled_; }

  // The reply of the call; its type must be the call's result type (Ticket, DeskListTicketsResponse,
  // std::vector<Group>, DeskSession). A second reply or failure is ignored.
  template <typename T> void reply(T value) { settle(std::any(std::move(value)), std::nullopt); }
  void fail(ApiError error) { settle({}, std::move(error)); }

  template <typename T> static QCoro::Task<T> result(std::shared_ptr<FakeDeskCall> call) {
    if (!call->settled_) {
      co_await qCoro(call.get(), &FakeDeskCall::settled);
    }
    if (call->error_) {
      throw *call->error_;
    }
    co_return std::any_cast<T>(call->reply_);
  }

Q_SIGNALS:
  void settled();

private:
  void settle(std::any reply, std::optional<ApiError> error);

  QString method_;
  std::any request_;
  std::optional<QString> token_;
  bool settled_ = false;
  std::any reply_;
  std::optional<ApiError> error_;
};

// Wakes one waiting read of a FakeWatch; fires at most once. (QCoro's signal awaiter must not see a
// signal that is emitted again before the first emission has been delivered.)
class FakeWakeUp : public QObject {
  Q_OBJECT

public:
  void fire() {
    if (!fired_) {
      fired_ = true;
      Q_EMIT fired();
    }
  }

Q_SIGNALS:
  void fired();

private:
  bool fired_ = false;
};

// One watch call, driven by the test event by event.
class FakeWatch : public QObject {
  Q_OBJECT

public:
  void push(morvel::care::v1::DeskEvent event);
  void pushTicket(const morvel::care::v1::Ticket &ticket);
  void pushResync();
  // An event the transport has already taken in when the call is cancelled: unlike the others it
  // is still read after the cancel, before the cancellation itself.
  void pushUncancellable(morvel::care::v1::DeskEvent event);
  // The service closes the call normally.
  void end();
  // The call fails.
  void fail(ApiError error);

  bool isCancelled() const { return cancelled_; }
  // Neither ended, failed nor cancelled.
  bool isOpen() const { return !terminated_; }

  // For the stream: waits for the next item.
  QCoro::Task<std::optional<morvel::care::v1::DeskEvent>> next(std::shared_ptr<FakeWatch> self);
  void cancel();

private:
  struct End {};
  using Item = std::variant<morvel::care::v1::DeskEvent, End, ApiError>;
  void add(Item item);

  std::deque<Item> items_;
  // How many items at the front of items_ a cancel keeps.
  size_t uncancellable_ = 0;
  std::shared_ptr<FakeWakeUp> wakeUp_;
  bool terminated_ = false;
  bool cancelled_ = false;
};

// A DeskApi whose calls wait for the test: every call is recorded and stays pending until the test
// settles it (or `onCall` settles it at once); every watch() gives a stream the test feeds.
class FakeDeskApi : public DeskApi {
public:
  QCoro::Task<morvel::care::v1::DeskSession> getDeskSession() override;
  QCoro::Task<morvel::care::v1::DeskListTicketsResponse>
  listTickets(morvel::care::v1::DeskListTicketsRequest request) override;
  QCoro::Task<morvel::care::v1::Ticket> getTicket(QString id) override;
  QCoro::Task<std::vector<morvel::care::v1::Group>> listGroups() override;
  QCoro::Task<morvel::care::v1::Ticket> routeTicket(morvel::care::v1::RouteTicketRequest request) override;
  QCoro::Task<morvel::care::v1::Ticket>
  setTicketState(morvel::care::v1::SetTicketStateRequest request) override;
  QCoro::Task<morvel::care::v1::Ticket> addNote(morvel::care::v1::AddNoteRequest request) override;
  std::unique_ptr<DeskEventStream> watch() override;
  void close() override {
    ++closeCount_;
    if (onClose) {
      onClose();
    }
  }

  // Runs for every unary call as it is made; it may settle the call at once.
  std::function<void(FakeDeskCall &)> onCall;
  // Runs on every close().
  std::function<void()> onClose;
  // Makes the next watch() fail at once with this error instead of opening a stream.
  void failNextWatch(ApiError error) { nextWatchFailure_ = std::move(error); }

  // Every unary call in the order made.
  const std::vector<std::shared_ptr<FakeDeskCall>> &calls() const { return calls_; }
  // The calls of one method in the order made.
  std::vector<std::shared_ptr<FakeDeskCall>> calls(const QString &method) const;
  // The oldest call of that method still pending, or null.
  std::shared_ptr<FakeDeskCall> pending(const QString &method) const;
  int pendingCount() const;

  // Every watch() that opened a stream, in order; watchCount() also counts those failed at once.
  const std::vector<std::shared_ptr<FakeWatch>> &watches() const { return watches_; }
  std::shared_ptr<FakeWatch> lastWatch() const { return watches_.empty() ? nullptr : watches_.back(); }
  int watchCount() const { return watchCount_; }
  int closeCount() const { return closeCount_; }

private:
  std::shared_ptr<FakeDeskCall> record(const QString &method, std::any request);

  std::vector<std::shared_ptr<FakeDeskCall>> calls_;
  std::vector<std::shared_ptr<FakeWatch>> watches_;
  std::optional<ApiError> nextWatchFailure_;
  int watchCount_ = 0;
  int closeCount_ = 0;
};

// Fails every call still pending and cancels every watch still open, of every FakeDeskApi, as a
// closing channel or a deadline would, and runs the event loop until their callers are done. Test
// fixtures call it as they end, so that no caller waits forever on a call the test left open.
void cancelAllPending();

} // namespace norvale::test
