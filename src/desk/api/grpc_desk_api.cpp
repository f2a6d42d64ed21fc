/*
 * Runs the desk's calls over one channel. A unary call gathers stub, token, deadline and expiry
 * callback into a DeskCall at its start; run() then awaits the answer from that state alone and
 * turns failures into ApiError. The watch skips that path and hands its stream to
 * GrpcDeskEventStream. Both kinds register their context with track(), so that close() can cancel
 * what still runs.
 */
#include "desk/api/grpc_desk_api.h"

#include "desk/api/api_error.h"
#include "desk/api/care_channel.h"
#include "desk/api/desk_api_log.h"
#include "desk/api/grpc_desk_event_stream.h"
#include "rpc/grpc_bridge.h"

#include <grpcpp/support/status_code_enum.h>

namespace norvale {

namespace {

using namespace morvel::care::v1;
using Stub = DeskService::Stub;

const char *const kShutdownMessage = "Channel shutdown";

// Everything a unary call needs once started: it never touches the api object again, which may
// be gone by the time the answer arrives.
template <class Request, class Reply> struct DeskCall {
  // Holds the request and the context together, shared so that unary() can make a context pointer
  // with the same lifetime.
  std::shared_ptr<UnaryCall<Request, Reply>> call = std::make_shared<UnaryCall<Request, Reply>>();
  std::shared_ptr<Stub> stub;
  // Whether a bearer token was sent: a 16 on a call without one does not run the expired callback.
  bool tokened = false;
  // The api's own function object, not a copy, so emptying it in close() also reaches calls
  // already running.
  std::shared_ptr<std::function<void()>> onExpired;
};

// The parameters are taken by value and so live in the coroutine frame during the wait; references
// could dangle once unary() has returned.
template <class Request, class Reply>
QCoro::Task<Reply> run(DeskCall<Request, Reply> desk,
                       std::function<void(Stub &, grpc::ClientContext *, const Request *, Reply *,
                                          std::function<void(grpc::Status)>)>
                           method) {
  std::exception_ptr failure;
  try {
    if (!desk.stub) {
      // Takes the same way out as a failure on the wire: code 14 with this text becomes "Cannot
      // reach the server (Channel shutdown)."
      throw GrpcError(grpc::StatusCode::UNAVAILABLE, kShutdownMessage);
    }
    // Lambdas stay out of co_await expressions: GCC 12 destroys such a temporary twice.
    UnaryStarter<Request, Reply> start = [stub = desk.stub, method](auto *context, auto *request, auto *reply,
                                                                    auto done) {
      method(*stub, context, request, reply, std::move(done));
    };
    QCoro::Task<Reply> reply = runUnary<Request, Reply>(desk.call, std::move(start));
    co_return co_await std::move(reply);
  } catch (...) {
    failure = std::current_exception();
  }
  const ApiError error = ApiError::from(failure);
  // Read now, not at the start: an api closed meanwhile has emptied it.
  if (error.code() == grpc::StatusCode::UNAUTHENTICATED && desk.tokened && *desk.onExpired) {
    // A copy is called, because the callback may close the api, which would empty the shared
    // function while it is running.
    const std::function<void()> onExpired = *desk.onExpired;
    onExpired();
  }
  // Thrown after the callback, so the session's owner hears of the expiry before the awaiting
  // caller gets its error.
  throw error;
}

QCoro::Task<std::vector<Group>> groupsOf(QCoro::Task<ListGroupsResponse> call) {
  ListGroupsResponse response = co_await std::move(call);
  // The response belongs to this frame, so its groups can be moved out instead of copied.
  co_return std::vector<Group>(std::make_move_iterator(response.mutable_groups()->begin()),
                               std::make_move_iterator(response.mutable_groups()->end()));
}

} // namespace

// Makes the channel and leaves the deadline at its default of 20 seconds.
GrpcDeskApi::GrpcDeskApi(const QByteArray &ca, const Endpoint &endpoint, std::function<void()> onExpired)
    : GrpcDeskApi(createCareChannel(endpoint, ca), std::move(onExpired)) {}

GrpcDeskApi::GrpcDeskApi(std::shared_ptr<UpdateChannel> channel, std::function<void()> onExpired,
                         std::chrono::milliseconds callDeadline)
    : channel_(std::move(channel)), onExpired_(std::make_shared<std::function<void()>>(std::move(onExpired))),
      callDeadline_(callDeadline) {}

GrpcDeskApi::~GrpcDeskApi() = default;

std::shared_ptr<Stub> GrpcDeskApi::stub() {
  std::shared_ptr<grpc::Channel> current = channel_->channel();
  // The stub is remade only when the channel object has changed. Calls already started hold their
  // own reference to the older stub, so replacing it here does not disturb them.
  if (current != stubChannel_) {
    stubChannel_ = current;
    stub_ = current ? std::shared_ptr<Stub>(DeskService::NewStub(current)) : nullptr;
  }
  return stub_;
}

void GrpcDeskApi::track(const std::shared_ptr<grpc::ClientContext> &context) {
  // Clearing out on each new call keeps the list from growing with the session: with three
  // contexts gone and one alive, adding one leaves two.
  std::erase_if(running_, [](const std::weak_ptr<grpc::ClientContext> &call) { return call.expired(); });
  running_.push_back(context);
}

// Not a coroutine itself: it prepares the call and returns the task of run(), whose frame holds no
// pointer to this object.
template <class Request, class Reply, class Method>
QCoro::Task<Reply> GrpcDeskApi::unary(Request request, Method method, std::shared_ptr<CallCancel> cancel) {
  // Everything is read now, at the start of the call; run() never comes back to this object.
  DeskCall<Request, Reply> desk;
  desk.stub = stub();
  desk.tokened = token().has_value();
  desk.onExpired = onExpired_;
  desk.call->request = std::move(request);
  // A fixed point in time, not a limit on silence: with the default, a call begun at 12:00:00 has
  // until 12:00:20.
  desk.call->context.set_deadline(std::chrono::system_clock::now() + callDeadline_);
  if (token()) {
    desk.call->context.AddMetadata("authorization", "Bearer " + token()->toStdString());
  }
  // The context lives exactly as long as the call's state.
  const std::shared_ptr<grpc::ClientContext> context(desk.call, &desk.call->context);
  track(context);
  if (cancel) {
    // gRPC keeps a cancel that comes before the call starts and ends the call as it starts.
    cancel->onCancel([call = std::weak_ptr<grpc::ClientContext>(context)] {
      // The weak pointer lets a CallCancel outlive its call without keeping the call's state; a
      // cancel after that state is gone finds null and does nothing.
      if (const std::shared_ptr<grpc::ClientContext> running = call.lock()) {
        running->TryCancel();
      }
    });
  }
  return run<Request, Reply>(std::move(desk), std::move(method));
}

QCoro::Task<DeskSession> GrpcDeskApi::getDeskSession() {
  // The lambda only picks the rpc to start; its answer comes later through done, and all else is
  // common to the unary calls.
  return unary<GetDeskSessionRequest, DeskSession>({}, [](Stub &s, auto *c, auto *q, auto *r, auto done) {
    s.async()->GetDeskSession(c, q, r, std::move(done));
  });
}

QCoro::Task<DeskListTicketsResponse> GrpcDeskApi::listTickets(DeskListTicketsRequest request) {
  return unary<DeskListTicketsRequest, DeskListTicketsResponse>(
      std::move(request), [](Stub &s, auto *c, auto *q, auto *r, auto done) {
        s.async()->ListTickets(c, q, r, std::move(done));
      });
}

// A null cancel is accepted and makes this the same as the overload without one.
QCoro::Task<DeskListTicketsResponse> GrpcDeskApi::listTickets(DeskListTicketsRequest request,
                                                              std::shared_ptr<CallCancel> cancel) {
  return unary<DeskListTicketsRequest, DeskListTicketsResponse>(
      std::move(request),
      [](Stub &s, auto *c, auto *q, auto *r, auto done) { s.async()->ListTickets(c, q, r, std::move(done)); },
      std::move(cancel));
}

QCoro::Task<Ticket> GrpcDeskApi::getTicket(QString id) {
  GetTicketRequest request;
  request.set_id(id.toStdString());
  return unary<GetTicketRequest, Ticket>(
      std::move(request),
      [](Stub &s, auto *c, auto *q, auto *r, auto done) { s.async()->GetTicket(c, q, r, std::move(done)); });
}

QCoro::Task<std::vector<Group>> GrpcDeskApi::listGroups() {
  // The inner call has already turned failures into ApiError, so groupsOf lets them pass through.
  return groupsOf(
      unary<ListGroupsRequest, ListGroupsResponse>({}, [](Stub &s, auto *c, auto *q, auto *r, auto done) {
        s.async()->ListGroups(c, q, r, std::move(done));
      }));
}

QCoro::Task<Ticket> GrpcDeskApi::routeTicket(RouteTicketRequest request) {
  return unary<RouteTicketRequest, Ticket>(std::move(request),
                                           [](Stub &s, auto *c, auto *q, auto *r, auto done) {
                                             s.async()->RouteTicket(c, q, r, std::move(done));
                                           });
}

QCoro::Task<Ticket> GrpcDeskApi::setTicketState(SetTicketStateRequest request) {
  return unary<SetTicketStateRequest, Ticket>(std::move(request),
                                              [](Stub &s, auto *c, auto *q, auto *r, auto done) {
                                                s.async()->SetTicketState(c, q, r, std::move(done));
                                              });
}

QCoro::Task<Ticket> GrpcDeskApi::addNote(AddNoteRequest request) {
  return unary<AddNoteRequest, Ticket>(std::move(request), [](Stub &s, auto *c, auto *q, auto *r, auto done) {
    s.async()->AddNote(c, q, r, std::move(done));
  });
}

std::unique_ptr<DeskEventStream> GrpcDeskApi::watch() {
  const std::shared_ptr<Stub> current = stub();
  if (!current) {
    // The caller gets a stream here too, never null, and meets the failure through it.
    return std::make_unique<GrpcDeskEventStream>(
        ServerStream<DeskEvent>::failed(grpc::Status(grpc::StatusCode::UNAVAILABLE, kShutdownMessage)));
  }
  // No deadline: the watch runs until the server, the network or the consumer ends it.
  auto context = std::make_shared<grpc::ClientContext>();
  if (token()) {
    context->AddMetadata("authorization", "Bearer " + token()->toStdString());
  }
  track(context);
  // The expired callback is not handed over, so a 16 on the watch reaches only the consumer of the
  // stream. The lambda's copy of the stub keeps it alive for the start.
  return std::make_unique<GrpcDeskEventStream>(ServerStream<DeskEvent>::start<DeskWatchRequest>(
      std::move(context), DeskWatchRequest(), [current](auto *context, auto *request, auto *reader) {
        current->async()->Watch(context, request, reader);
      }));
}

// The callback is emptied first, so that no answer arriving during the shutdown can still report
// an expired session.
void GrpcDeskApi::close() {
  *onExpired_ = nullptr;
  channel_->shutdown();
  stub_.reset();
  stubChannel_.reset();
  int cancelled = 0;
  // The list is taken out of running_ before the loop, so a call tracked meanwhile cannot upset
  // the iteration. Contexts already gone are not counted: of three tracked with one gone, the log
  // says 2.
  for (const std::weak_ptr<grpc::ClientContext> &call : std::exchange(running_, {})) {
    if (const std::shared_ptr<grpc::ClientContext> context = call.lock()) {
      context->TryCancel();
      ++cancelled;
    }
  }
  qCDebug(deskApiLog) << "Closed the desk channel; calls cancelled:" << cancelled;
}

} // namespace norvale
