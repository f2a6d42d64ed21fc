#pragma once

// The one bridge between grpc++'s callback API, whose callbacks run on gRPC's threads, and our
// single UI thread. Every result, error and stream event reaches our code on the UI thread. Per-call
// state lives in a shared_ptr so that whichever side finishes last frees it, and that is always the
// UI thread: gRPC-side callbacks move their reference into the step they post.

#include "rpc/grpc_error.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QPromise>

#include <grpcpp/client_context.h>
#include <grpcpp/support/client_callback.h>
#include <grpcpp/support/status.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace norvale {

// Runs the step on the UI thread (the application's thread) after the events already queued there.
// Without an application object the step cannot run: it is dropped with a critical log entry.
void postToUiThread(std::function<void()> step);

GrpcError toGrpcError(const grpc::Status &status);

// How many stream readers are alive: each lives from its call's start to the "done" step on the UI
// thread. Tests check that it falls back to zero.
int liveStreamReaders();
void countStreamReader(int delta);

// Counts the running unary calls: each from its start until its coroutine has taken the answer (or
// the failure) on the UI thread.
void countUnaryCall(int delta);

// Runs the event loop until every unary call and stream reader has ended, or `patience` has passed;
// true when all have ended. A closed session's calls end with a cancel that gRPC reports on its own
// threads, so whoever ends the process lets these reports arrive before the application object goes:
// otherwise the coroutines waiting for them are left suspended for good.
bool settleCalls(std::chrono::milliseconds patience);

// Counts one unary call for as long as it lives.
struct UnaryCallCount {
  UnaryCallCount() { countUnaryCall(1); }
  ~UnaryCallCount() { countUnaryCall(-1); }
  UnaryCallCount(const UnaryCallCount &) = delete;
  UnaryCallCount &operator=(const UnaryCallCount &) = delete;
};

// One unary call: its context, request and reply stay alive until both the caller and gRPC are done.
template <class Request, class Reply> struct UnaryCall {
  grpc::ClientContext context;
  Request request;
  Reply reply;
};

// How a unary call is started on a stub: start(context, request, reply, done), e.g.
// [stub](auto *c, auto *q, auto *r, auto done) { stub->async()->GetTicket(c, q, r, std::move(done)); }
template <class Request, class Reply>
using UnaryStarter =
    std::function<void(grpc::ClientContext *, const Request *, Reply *, std::function<void(grpc::Status)>)>;

// Starts the call and yields its reply on the UI thread; fails with GrpcError.
template <class Request, class Reply>
QCoro::Task<Reply> runUnary(std::shared_ptr<UnaryCall<Request, Reply>> call,
                            UnaryStarter<Request, Reply> start) {
  const UnaryCallCount counted;
  auto finished = std::make_shared<QPromise<grpc::Status>>();
  QFuture<grpc::Status> outcome = finished->future();
  finished->start();
  start(&call->context, &call->request, &call->reply, [call, finished](grpc::Status status) mutable {
    postToUiThread([call = std::move(call), finished = std::move(finished), status] {
      finished->addResult(status);
      finished->finish();
    });
  });
  const grpc::Status status = co_await outcome;
  if (!status.ok()) {
    throw toGrpcError(status);
  }
  co_return std::move(call->reply);
}

// The UI-thread side of a server stream: events not yet taken, how the call ended, and the next()
// waiting for them. Touched on the UI thread only.
template <class Message> class StreamInbox {
public:
  void push(Message message) {
    if (!end_) {
      events_.push_back(std::move(message));
      wake();
    }
  }

  void finish(const grpc::Status &status) {
    if (!end_) {
      end_ = status;
      wake();
    }
  }

  // Ends the stream for the consumer at once; events still on their way are dropped.
  void cancel() {
    events_.clear();
    finish(grpc::Status(grpc::StatusCode::CANCELLED, "CANCELLED"));
  }

  static QCoro::Task<std::optional<Message>> next(std::shared_ptr<StreamInbox> inbox) {
    while (true) {
      if (!inbox->events_.empty()) {
        Message message = std::move(inbox->events_.front());
        inbox->events_.pop_front();
        co_return message;
      }
      if (inbox->end_) {
        if (inbox->end_->ok()) {
          co_return std::nullopt;
        }
        throw toGrpcError(*inbox->end_);
      }
      if (inbox->waiter_) {
        throw std::logic_error("only one next() may wait on a stream");
      }
      inbox->waiter_ = std::make_shared<QPromise<void>>();
      inbox->waiter_->start();
      QFuture<void> woken = inbox->waiter_->future();
      co_await woken;
    }
  }

private:
  void wake() {
    if (auto waiter = std::exchange(waiter_, nullptr)) {
      waiter->finish();
    }
  }

  std::deque<Message> events_;
  std::optional<grpc::Status> end_;
  std::shared_ptr<QPromise<void>> waiter_;
};

// Reads a server stream to its end on gRPC's threads and posts every event and the final status to
// the inbox. It keeps reading until a read fails (also after a cancel) and is deleted on the UI
// thread in the posted "done" step, so nothing of it is freed while gRPC still runs it.
template <class Request, class Message> class StreamReader : public grpc::ClientReadReactor<Message> {
public:
  StreamReader(std::shared_ptr<grpc::ClientContext> context, Request request,
               std::weak_ptr<StreamInbox<Message>> inbox)
      : context_(std::move(context)), request_(std::move(request)), inbox_(std::move(inbox)) {
    countStreamReader(1);
  }
  ~StreamReader() override { countStreamReader(-1); }

  grpc::ClientContext *context() const { return context_.get(); }
  const Request *request() const { return &request_; }

  void begin() {
    this->StartRead(&message_);
    this->StartCall();
  }

  void OnReadDone(bool ok) override {
    if (!ok) {
      return;
    }
    auto message = std::make_shared<Message>(std::move(message_));
    message_.Clear();
    postToUiThread([inbox = inbox_, message] {
      if (auto alive = inbox.lock()) {
        alive->push(std::move(*message));
      }
    });
    this->StartRead(&message_);
  }

  void OnDone(const grpc::Status &status) override {
    postToUiThread([this, status] {
      if (auto alive = inbox_.lock()) {
        alive->finish(status);
      }
      delete this;
    });
  }

private:
  std::shared_ptr<grpc::ClientContext> context_;
  Request request_;
  Message message_;
  std::weak_ptr<StreamInbox<Message>> inbox_;
};

// A running server-streaming call as the UI thread holds it. Destroying it cancels the call; no event
// reaches the consumer after cancel() or destruction, and a next() waiting then fails with 1.
template <class Message> class ServerStream {
public:
  // How the stream is started on a stub, e.g.
  // [stub](auto *c, auto *q, auto *reader) { stub->async()->Watch(c, q, reader); }
  template <class Request>
  using Starter =
      std::function<void(grpc::ClientContext *, const Request *, grpc::ClientReadReactor<Message> *)>;

  template <class Request>
  static std::unique_ptr<ServerStream> start(std::shared_ptr<grpc::ClientContext> context, Request request,
                                             Starter<Request> starter) {
    std::unique_ptr<ServerStream> stream(new ServerStream(context));
    auto *reader = new StreamReader<Request, Message>(std::move(context), std::move(request), stream->inbox_);
    starter(reader->context(), reader->request(), reader);
    reader->begin();
    return stream;
  }

  // A stream that never started: next() fails with this status.
  static std::unique_ptr<ServerStream> failed(const grpc::Status &status) {
    std::unique_ptr<ServerStream> stream(new ServerStream(nullptr));
    stream->inbox_->finish(status);
    return stream;
  }

  ~ServerStream() { cancel(); }
  ServerStream(const ServerStream &) = delete;
  ServerStream &operator=(const ServerStream &) = delete;

  // The next event; none when the server ended the call normally. Fails with GrpcError.
  QCoro::Task<std::optional<Message>> next() { return StreamInbox<Message>::next(inbox_); }

  void cancel() {
    if (context_) {
      context_->TryCancel();
    }
    inbox_->cancel();
  }

private:
  explicit ServerStream(std::shared_ptr<grpc::ClientContext> context)
      : context_(std::move(context)), inbox_(std::make_shared<StreamInbox<Message>>()) {}

  std::shared_ptr<grpc::ClientContext> context_;
  std::shared_ptr<StreamInbox<Message>> inbox_;
};

} // namespace norvale
