/*
 * Lets a test play the desk service by hand. Each unary method goes through record(), which lists
 * a FakeDeskCall, and returns the task of FakeDeskCall::result(), which waits until settle()
 * stores a reply or an error and emits its signal. watch() pairs a FakeWatch, a queue the test
 * fills through add(), with a FakeEventStream that reads it through next(). Calls and watches are
 * also noted in two lists shared by all the apis, which cancelAllPending() empties. Waiting
 * callers resume from signals, so the event loop has to run.
 */
#include "fake_desk_api.h"

#include "event_loop.h"

#include <algorithm>
#include <utility>

namespace norvale::test {

using namespace morvel::care::v1;

namespace {

// Every call and watch any FakeDeskApi made, for cancelAllPending(): the apis themselves may be
// out of the test's reach by then.
std::vector<std::weak_ptr<FakeDeskCall>> &madeCalls() {
  static std::vector<std::weak_ptr<FakeDeskCall>> calls;
  return calls;
}

std::vector<std::weak_ptr<FakeWatch>> &madeWatches() {
  static std::vector<std::weak_ptr<FakeWatch>> watches;
  return watches;
}

} // namespace

void cancelAllPending() {
  // A caller that learns of its cancellation may start the next call; those are cancelled in turn.
  for (int round = 0; round < 10 && (!madeCalls().empty() || !madeWatches().empty()); ++round) {
    // Swapping in an empty list first lets a resumed caller add new calls without disturbing this
    // walk; they are taken in the next round, of at most ten.
    for (const std::weak_ptr<FakeDeskCall> &made : std::exchange(madeCalls(), {})) {
      if (const std::shared_ptr<FakeDeskCall> call = made.lock()) {
        call->fail(ApiError(1, QStringLiteral("CANCELLED")));
      }
    }
    for (const std::weak_ptr<FakeWatch> &made : std::exchange(madeWatches(), {})) {
      if (const std::shared_ptr<FakeWatch> watch = made.lock()) {
        watch->cancel();
      }
    }
    drainEvents();
  }
}

FakeDeskCall::FakeDeskCall(QString method, std::any request, std::optional<QString> token)
    : method_(std::move(method)), request_(std::move(request)), token_(std::move(token)) {}

void FakeDeskCall::settle(std::any reply, std::optional<ApiError> error) {
  if (settled_) {
    return;
  }
  // The flag, the reply and the error are all stored before the signal goes out, because the
  // resumed caller reads them.
  settled_ = true;
  reply_ = std::move(reply);
  error_ = std::move(error);
  Q_EMIT settled();
}

void FakeWatch::add(Item item) {
  if (terminated_) {
    return;
  }
  // An End or an ApiError closes the queue: whatever is added after it is dropped by the check
  // above.
  terminated_ = !std::holds_alternative<DeskEvent>(item);
  items_.push_back(std::move(item));
  if (const std::shared_ptr<FakeWakeUp> wakeUp = std::exchange(wakeUp_, nullptr)) {
    wakeUp->fire();
  }
}

void FakeWatch::push(DeskEvent event) {
  add(std::move(event));
}

void FakeWatch::pushTicket(const Ticket &ticket) {
  DeskEvent event;
  *event.mutable_ticket() = ticket;
  push(std::move(event));
}

void FakeWatch::pushResync() {
  DeskEvent event;
  event.set_resync(true);
  push(std::move(event));
}

void FakeWatch::pushUncancellable(DeskEvent event) {
  add(std::move(event));
  // Counts from the front, so earlier unread events are kept too: with one event already queued
  // this becomes 2, and a cancel keeps both.
  uncancellable_ = items_.size();
}

void FakeWatch::end() {
  add(End{});
}

void FakeWatch::fail(ApiError error) {
  add(std::move(error));
}

void FakeWatch::cancel() {
  cancelled_ = true;
  if (terminated_) {
    return;
  }
  // Events not yet read are lost with the call, as on the wire.
  items_.resize(std::min(uncancellable_, items_.size()));
  // With three events queued and a count of 1, the resize kept the first, and the cancellation now
  // goes in behind it.
  uncancellable_ = 0;
  add(ApiError(1, QStringLiteral("CANCELLED")));
}

// Works through self rather than this: the coroutine's own copy keeps the watch alive while it is
// suspended. The local wakeUp likewise outlives add(), which gives up its reference after firing.
QCoro::Task<std::optional<DeskEvent>> FakeWatch::next(std::shared_ptr<FakeWatch> self) {
  while (self->items_.empty()) {
    const auto wakeUp = std::make_shared<FakeWakeUp>();
    self->wakeUp_ = wakeUp;
    co_await qCoro(wakeUp.get(), &FakeWakeUp::fired);
  }
  Item &front = self->items_.front();
  if (const auto *error = std::get_if<ApiError>(&front)) {
    // The end stays in place: every later read sees it again.
    throw *error;
  }
  if (std::holds_alternative<End>(front)) {
    co_return std::nullopt;
  }
  DeskEvent event = std::move(std::get<DeskEvent>(front));
  self->items_.pop_front();
  // The event just read was at the front, so the kept range shrinks with it: 2 becomes 1, and 0
  // stays 0.
  self->uncancellable_ = self->uncancellable_ > 0 ? self->uncancellable_ - 1 : 0;
  co_return event;
}

namespace {

// Dropping the stream cancels its watch, as does an explicit cancel(); the api's own list still
// holds the FakeWatch, so the test can inspect it afterwards.
class FakeEventStream final : public DeskEventStream {
public:
  explicit FakeEventStream(std::shared_ptr<FakeWatch> watch) : watch_(std::move(watch)) {}
  ~FakeEventStream() override { watch_->cancel(); }

  QCoro::Task<std::optional<DeskEvent>> next() override { return watch_->next(watch_); }
  void cancel() override { watch_->cancel(); }

private:
  std::shared_ptr<FakeWatch> watch_;
};

} // namespace

std::shared_ptr<FakeDeskCall> FakeDeskApi::record(const QString &method, std::any request) {
  auto call = std::make_shared<FakeDeskCall>(method, std::move(request), token());
  calls_.push_back(call);
  madeCalls().push_back(call);
  // Runs once the call is listed and before result() looks at it, so a call settled in here gives
  // its reply without waiting for the signal.
  if (onCall) {
    onCall(*call);
  }
  return call;
}

QCoro::Task<DeskSession> FakeDeskApi::getDeskSession() {
  return FakeDeskCall::result<DeskSession>(record(QStringLiteral("getDeskSession"), GetDeskSessionRequest()));
}

QCoro::Task<DeskListTicketsResponse> FakeDeskApi::listTickets(DeskListTicketsRequest request) {
  return FakeDeskCall::result<DeskListTicketsResponse>(
      record(QStringLiteral("listTickets"), std::move(request)));
}

QCoro::Task<Ticket> FakeDeskApi::getTicket(QString id) {
  return FakeDeskCall::result<Ticket>(record(QStringLiteral("getTicket"), std::move(id)));
}

QCoro::Task<std::vector<Group>> FakeDeskApi::listGroups() {
  return FakeDeskCall::result<std::vector<Group>>(record(QStringLiteral("listGroups"), ListGroupsRequest()));
}

QCoro::Task<Ticket> FakeDeskApi::routeTicket(RouteTicketRequest request) {
  return FakeDeskCall::result<Ticket>(record(QStringLiteral("routeTicket"), std::move(request)));
}

QCoro::Task<Ticket> FakeDeskApi::setTicketState(SetTicketStateRequest request) {
  return FakeDeskCall::result<Ticket>(record(QStringLiteral("setTicketState"), std::move(request)));
}

QCoro::Task<Ticket> FakeDeskApi::addNote(AddNoteRequest request) {
  return FakeDeskCall::result<Ticket>(record(QStringLiteral("addNote"), std::move(request)));
}

std::unique_ptr<DeskEventStream> FakeDeskApi::watch() {
  ++watchCount_;
  if (nextWatchFailure_) {
    // Copied out and cleared before the throw, so the failure hits one watch() and the next one
    // opens a stream.
    const ApiError failure = *nextWatchFailure_;
    nextWatchFailure_.reset();
    throw failure;
  }
  auto watch = std::make_shared<FakeWatch>();
  watches_.push_back(watch);
  madeWatches().push_back(watch);
  return std::make_unique<FakeEventStream>(watch);
}

std::vector<std::shared_ptr<FakeDeskCall>> FakeDeskApi::calls(const QString &method) const {
  std::vector<std::shared_ptr<FakeDeskCall>> result;
  std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(result),
               [&](const auto &call) { return call->method() == method; });
  return result;
}

std::shared_ptr<FakeDeskCall> FakeDeskApi::pending(const QString &method) const {
  const auto found = std::find_if(calls_.begin(), calls_.end(), [&](const auto &call) {
    return call->method() == method && !call->isSettled();
  });
  return found == calls_.end() ? nullptr : *found;
}

// Counts unary calls; open watches are not included.
int FakeDeskApi::pendingCount() const {
  return static_cast<int>(
      std::count_if(calls_.begin(), calls_.end(), [](const auto &call) { return !call->isSettled(); }));
}

} // namespace norvale::test
