/*
 * Answers the desk's gRPC calls: reading the session, tickets and groups, changing tickets, and
 * watching for updates. The constructor ties each method index to a handler; unary calls run
 * through serveWith, which lets admit identify the caller before the handler sees the request. The
 * three changing calls check their input, describe the edit as a lambda and leave it to
 * changeTicket to apply it and turn the outcome into a status. The watch takes its own path, with
 * the same admission but a long-lived stream from the hub.
 */
#include "desk_service.h"

#include "bearer.h"
#include "messages.h"
#include "text_limits.h"
#include "unary_call.h"
#include "watch_stream.h"

#include <iostream>

namespace norvale::deskd {

using namespace morvel::care::v1;

namespace {

grpc::Status invalid(const char *message) {
  return grpc::Status(grpc::StatusCode::INVALID_ARGUMENT, message);
}

// These two states need a resolution and set the resolved time; setTicketState clears both for any
// other state.
bool isFinal(TicketState state) {
  return state == TICKET_STATE_RESOLVED || state == TICKET_STATE_NOT_RESOLVED;
}

// Called from inside the edits with the time they are given, so all events of one change carry the
// same timestamp. TICKET_STATE_UNSPECIFIED means the event changes no state.
void addEvent(Ticket &ticket, std::int64_t nowMicros, const std::string &author, const std::string &text,
              TicketState state, bool internal) {
  TicketEvent *event = ticket.add_events();
  setMicros(event->mutable_at(), nowMicros);
  event->set_author(author);
  event->set_text(text);
  event->set_state(state);
  event->set_internal(internal);
}

// Events store this text, not the account, so a later change of display name doesn't alter what
// the history says.
std::string authorOf(const Caller &caller) {
  return caller.displayName.empty() ? caller.username : caller.displayName;
}

// A watch refused before it started: finishes at once with the refusal.
class RefusedWatch final : public grpc::ServerWriteReactor<grpc::ByteBuffer> {
public:
  // Must be created with new, because OnDone deletes the object once gRPC has finished with it.
  explicit RefusedWatch(const grpc::Status &status) { Finish(status); }
  void OnDone() override { delete this; }
};

} // namespace

// Runs its checks in a fixed order and returns the first refusal. `caller` is filled in only when
// the result is OK, so handlers must not use it otherwise.
grpc::Status DeskService::admit(grpc::CallbackServerContext &context, Caller &caller) {
  // Comes before the token is looked at, so a refusal here also reaches callers who are not signed
  // in.
  if (grpc::Status gate = hints_.apply(context); !gate.ok()) {
    return gate;
  }
  const auto token = bearerToken(context);
  if (!token) {
    return grpc::Status(grpc::StatusCode::UNAUTHENTICATED, messages::kSignInFirst);
  }
  auto resolved = tokens_.resolve(*token, Clock::now());
  if (!resolved) {
    return grpc::Status(grpc::StatusCode::UNAUTHENTICATED, messages::kSessionEnded);
  }
  // The token is known, but the account has setup left to do. This gets the same code as a missing
  // sign-in, with a message of its own.
  if (!resolved->deskAccess) {
    return grpc::Status(grpc::StatusCode::UNAUTHENTICATED, messages::kSetupFirst);
  }
  // Signing in again would not help someone without a role, hence PERMISSION_DENIED. The demo
  // account of kind "no-role" ends here.
  if (resolved->roles.empty()) {
    return grpc::Status(grpc::StatusCode::PERMISSION_DENIED, messages::kNoDeskRole);
  }
  caller = std::move(*resolved);
  return grpc::Status::OK;
}

// Wraps a handler with admission and error handling. The inner lambda runs long after this
// function has returned, so it captures `body` by value; the service itself must outlive the
// calls.
template <class Request, class Response, class Body> void DeskService::serveWith(int method, Body body) {
  MarkMethodRawCallback(method, UnaryCall<Request, Response>::handler([this, body](auto call) {
                          grpc::Status status;
                          try {
                            Caller caller;
                            status = admit(*call->context, caller);
                            if (status.ok()) {
                              status = body(*call, caller);
                            }
                          } catch (const std::exception &error) {
                            // The details go to the server's log, while the client gets a general
                            // message. Without this catch the exception would escape into gRPC's
                            // callback and the call would not reach finish.
                            std::cerr << "norvale-deskd: desk call failed: " << error.what() << std::endl;
                            status = grpc::Status(grpc::StatusCode::INTERNAL, messages::kInternal);
                          }
                          // Reached on success, refusal and exception alike, so each call is
                          // answered once. Ownership moves away here, and `call` must not be used
                          // afterwards.
                          UnaryCall<Request, Response>::finish(std::move(call), status);
                        }));
}

// Request and Response are deduced from the handler's signature, so registering a method needs
// just its index and its address.
template <class Request, class Response>
void DeskService::serve(int method,
                        grpc::Status (DeskService::*body)(const Caller &, const Request &, Response &)) {
  serveWith<Request, Response>(method,
                               [this, body](UnaryCall<Request, Response> &call, const Caller &caller) {
                                 return (this->*body)(caller, call.request, call.response);
                               });
}

// The same for handlers that also need the call's context, as listTickets does to notice a
// cancelled call. The signature picks the overload.
template <class Request, class Response>
void DeskService::serve(int method,
                        grpc::Status (DeskService::*body)(grpc::CallbackServerContext &, const Caller &,
                                                          const Request &, Response &)) {
  serveWith<Request, Response>(method,
                               [this, body](UnaryCall<Request, Response> &call, const Caller &caller) {
                                 return (this->*body)(*call.context, caller, call.request, call.response);
                               });
}

// A wrong index would bind a handler to another method and read that method's bytes as the wrong
// message type, so the numbers must follow any change to the service definition.
DeskService::DeskService(TokenStore &tokens, TicketRepository &tickets, WatchHub &hub, UpdateHints &hints)
    : tokens_(tokens), tickets_(tickets), hub_(hub), hints_(hints) {
  // By their place in the service definition.
  serve(0, &DeskService::getDeskSession);
  serve(1, &DeskService::listTickets);
  serve(2, &DeskService::getTicket);
  serve(3, &DeskService::listGroups);
  serve(4, &DeskService::routeTicket);
  serve(5, &DeskService::setTicketState);
  serve(6, &DeskService::addNote);
  // Registered by hand because serveWith handles calls with a single reply. The request arrives as
  // raw bytes, which watch parses itself.
  MarkMethodRawCallback(
      7, new grpc::internal::CallbackServerStreamingHandler<grpc::ByteBuffer, grpc::ByteBuffer>(
             [this](grpc::CallbackServerContext *context, const grpc::ByteBuffer *request) {
               return watch(context, request);
             }));
}

// Answered from the admitted caller alone, without reading any store. The display name goes out as
// it is, without authorOf's fallback to the user name.
grpc::Status DeskService::getDeskSession(const Caller &caller, const GetDeskSessionRequest &,
                                         DeskSession &response) {
  response.set_person(caller.displayName);
  for (const std::string &role : caller.roles) {
    response.add_roles(role);
  }
  response.set_canchange(caller.canChange);
  return grpc::Status::OK;
}

grpc::Status DeskService::listTickets(grpc::CallbackServerContext &context, const Caller &,
                                      const DeskListTicketsRequest &request,
                                      DeskListTicketsResponse &response) {
  // Zero is the protobuf default and means "not set", so it is allowed; a negative number can only
  // be a mistake.
  if (request.limit() < 0) {
    return invalid(messages::kBadLimit);
  }
  // Checks the sizes before any other work, so the loop below sees at most 16 states.
  if (longerThan(request.query(), kMaxQueryLength) || request.tenantid().size() > kMaxIdLength ||
      request.group().size() > kMaxIdLength || request.states_size() > 16) {
    return invalid(messages::kTooLong);
  }
  // Protobuf keeps enum numbers it doesn't know, so a state can arrive that has no name here.
  for (int state : request.states()) {
    if (!TicketState_IsValid(state)) {
      return invalid(messages::kBadStates);
    }
  }
  // An unset limit asks for a full page; more than a page is never sent at once.
  const int limit = request.limit() == 0 ? kMaxListLimit : std::min(request.limit(), kMaxListLimit);
  // A caller that gave up (a newer keystroke, a closed window) frees the work it no longer wants.
  if (!tickets_.list(request, limit, response, [&context] { return context.IsCancelled(); })) {
    // A false result is taken to mean the caller gave up while the list was being put together.
    return grpc::Status(grpc::StatusCode::CANCELLED, messages::kAbandoned);
  }
  return grpc::Status::OK;
}

grpc::Status DeskService::getTicket(const Caller &, const GetTicketRequest &request, Ticket &response) {
  // A missing and an overlong id get the same answer, before the repository is asked.
  if (request.id().empty() || request.id().size() > kMaxIdLength) {
    return invalid(messages::kTicketIdRequired);
  }
  auto ticket = tickets_.get(request.id());
  if (!ticket) {
    return grpc::Status(grpc::StatusCode::NOT_FOUND, messages::kNoSuchTicket);
  }
  response = std::move(*ticket);
  return grpc::Status::OK;
}

grpc::Status DeskService::listGroups(const Caller &, const ListGroupsRequest &,
                                     ListGroupsResponse &response) {
  for (Group &group : tickets_.groups()) {
    *response.add_groups() = std::move(group);
  }
  return grpc::Status::OK;
}

// The common end of the three changing calls. expectedVersion is the version the caller last saw,
// which lets the repository refuse an edit based on an outdated ticket.
grpc::Status DeskService::changeTicket(const std::string &id, std::int64_t expectedVersion,
                                       const TicketRepository::Edit &edit, Ticket &response,
                                       ChangeLimits limits) {
  ChangeResult result = tickets_.change(id, expectedVersion, edit, Clock::now(), limits);
  switch (result.outcome) {
  case ChangeOutcome::Applied:
    response = std::move(result.ticket);
    return grpc::Status::OK;
  case ChangeOutcome::NotFound:
    return grpc::Status(grpc::StatusCode::NOT_FOUND, messages::kNoSuchTicket);
  // ABORTED tells the client to read the ticket again and decide anew; sending the same request
  // with the same version would not help.
  case ChangeOutcome::Stale:
    return grpc::Status(grpc::StatusCode::ABORTED, messages::kStaleVersion);
  // The one outcome whose text comes with the result instead of from the fixed messages.
  case ChangeOutcome::Invalid:
    return grpc::Status(grpc::StatusCode::INVALID_ARGUMENT, result.message);
  case ChangeOutcome::Full:
    return grpc::Status(grpc::StatusCode::FAILED_PRECONDITION, messages::kTooManyEvents);
  }
  // Covers an outcome that none of the cases names.
  return grpc::Status(grpc::StatusCode::INTERNAL, messages::kInternal);
}

grpc::Status DeskService::routeTicket(const Caller &caller, const RouteTicketRequest &request,
                                      Ticket &response) {
  // Checked before the request is read, so someone without the right learns nothing about which
  // ids or groups exist.
  if (!caller.canChange) {
    return grpc::Status(grpc::StatusCode::PERMISSION_DENIED, messages::kMayNotChange);
  }
  if (request.id().empty() || request.id().size() > kMaxIdLength) {
    return invalid(messages::kTicketIdRequired);
  }
  // Trimming comes before the checks, so a group made of spaces counts as missing and stray blanks
  // are neither measured nor stored.
  const std::string groupId = trimmed(request.group());
  const std::string assignee = trimmed(request.assignee());
  const std::string note = trimmed(request.note());
  if (groupId.empty()) {
    return invalid(messages::kGroupRequired);
  }
  if (groupId.size() > kMaxIdLength || longerThan(assignee, kMaxNameLength) ||
      longerThan(note, kMaxTextLength)) {
    return invalid(messages::kTooLong);
  }
  // The group is looked up before the ticket is touched. An unknown one is a bad argument, which
  // keeps NOT_FOUND for the ticket itself.
  const auto group = tickets_.group(groupId);
  if (!group) {
    return invalid(messages::kUnknownGroup);
  }
  const std::string groupName = group->name().empty() ? group->id() : group->name();
  const std::string author = authorOf(caller);
  // The edit captures local variables by reference, so it must run before this function returns
  // and must not be stored for later.
  return changeTicket(
      request.id(), request.expectedversion(),
      [&](Ticket &ticket, std::int64_t now) {
        ticket.set_group(groupId);
        // An empty assignee removes the previous one: routing sets group and person together.
        ticket.set_assignee(assignee);
        // Routing acknowledges a new ticket. In any other state, even a closed one, the ticket
        // keeps its state and the event records UNSPECIFIED.
        TicketState moved = TICKET_STATE_UNSPECIFIED;
        if (ticket.state() == TICKET_STATE_NEW) {
          moved = TICKET_STATE_ACKNOWLEDGED;
          ticket.set_state(moved);
        }
        // With group Playout, assignee Lee and note "check mux" the text becomes "Routed to
        // Playout (Lee): check mux"; without the last two it is "Routed to Playout.".
        std::string text = "Routed to " + groupName + (assignee.empty() ? "" : " (" + assignee + ")");
        text += note.empty() ? "." : ": " + note;
        addEvent(ticket, now, author, text, moved, true);
        return std::string();
      },
      response);
}

grpc::Status DeskService::setTicketState(const Caller &caller, const SetTicketStateRequest &request,
                                         Ticket &response) {
  if (!caller.canChange) {
    return grpc::Status(grpc::StatusCode::PERMISSION_DENIED, messages::kMayNotChange);
  }
  if (request.id().empty() || request.id().size() > kMaxIdLength) {
    return invalid(messages::kTicketIdRequired);
  }
  const TicketState state = request.state();
  // UNSPECIFIED is itself a valid enum value, so it needs its own test besides
  // TicketState_IsValid.
  if (state == TICKET_STATE_UNSPECIFIED || !TicketState_IsValid(state)) {
    return invalid(messages::kStateRequired);
  }
  const std::string resolution = trimmed(request.resolution());
  const std::string note = trimmed(request.note());
  if (longerThan(resolution, kMaxTextLength) || longerThan(note, kMaxTextLength)) {
    return invalid(messages::kTooLong);
  }
  // Asked for only when the ticket is being closed. With any other state a resolution in the
  // request is ignored.
  if (isFinal(state) && resolution.empty()) {
    return invalid(messages::kResolutionRequired);
  }
  const std::string author = authorOf(caller);
  return changeTicket(
      request.id(), request.expectedversion(),
      [&](Ticket &ticket, std::int64_t now) {
        ticket.set_state(state);
        if (isFinal(state)) {
          ticket.set_resolution(resolution);
          setMicros(ticket.mutable_resolvedat(), now);
          // The resolution is what the tenant reads; the note stays among staff.
          addEvent(ticket, now, author, resolution, state, false);
          // The note gets an event of its own with no state, so the closing state appears once in
          // the history.
          if (!note.empty()) {
            addEvent(ticket, now, author, note, TICKET_STATE_UNSPECIFIED, true);
          }
        } else {
          // Reopened: the old resolution no longer describes the ticket.
          ticket.clear_resolution();
          // Also runs for tickets that were never closed, where there is nothing to clear.
          ticket.clear_resolvedat();
          // Written even when the note is empty, because the event records the change of state.
          addEvent(ticket, now, author, note, state, true);
        }
        return std::string();
      },
      response);
}

grpc::Status DeskService::addNote(const Caller &caller, const AddNoteRequest &request, Ticket &response) {
  if (!caller.canChange) {
    return grpc::Status(grpc::StatusCode::PERMISSION_DENIED, messages::kMayNotChange);
  }
  if (request.id().empty() || request.id().size() > kMaxIdLength) {
    return invalid(messages::kTicketIdRequired);
  }
  const std::string text = trimmed(request.text());
  if (text.empty()) {
    return invalid(messages::kNoteRequired);
  }
  if (longerThan(text, kMaxTextLength)) {
    return invalid(messages::kTooLong);
  }
  const std::string author = authorOf(caller);
  // The caller decides whether the tenant may read the note; routing events, by contrast, are
  // always internal.
  const bool internal = request.internal();
  // Adds an event and touches no other field. It passes kNoteLimits, while the other two changes
  // leave the limits at their default.
  return changeTicket(
      request.id(), request.expectedversion(),
      [&](Ticket &ticket, std::int64_t now) {
        addEvent(ticket, now, author, text, TICKET_STATE_UNSPECIFIED, internal);
        return std::string();
      },
      response, kNoteLimits);
}

// Returns a reactor on every path: a refusal also has to be a reactor, one that finishes at once
// with the status.
grpc::ServerWriteReactor<grpc::ByteBuffer> *DeskService::watch(grpc::CallbackServerContext *context,
                                                               const grpc::ByteBuffer *request) {
  // The request asks for nothing, but it must still be one: anything else is the caller's mistake.
  grpc::ByteBuffer readable(*request);
  // The message is parsed just to check that it can be; Deserialize needs a buffer it may change,
  // hence the copy of the const request.
  DeskWatchRequest unused;
  if (!grpc::SerializationTraits<DeskWatchRequest>::Deserialize(&readable, &unused).ok()) {
    return new RefusedWatch(grpc::Status(grpc::StatusCode::INVALID_ARGUMENT, messages::kUnreadableRequest));
  }
  Caller caller;
  grpc::Status status;
  // This call does not pass through serveWith, so exceptions have to be caught here as well.
  try {
    status = admit(*context, caller);
  } catch (const std::exception &error) {
    std::cerr << "norvale-deskd: watch failed: " << error.what() << std::endl;
    status = grpc::Status(grpc::StatusCode::INTERNAL, messages::kInternal);
  }
  if (!status.ok()) {
    return new RefusedWatch(status);
  }
  // Opened under the token's hash, so that ending a session can find the streams that belong to
  // it.
  const auto stream = hub_.open(caller.tokenHash);
  if (!stream) {
    return new RefusedWatch(grpc::Status(grpc::StatusCode::RESOURCE_EXHAUSTED, messages::kTooManyWatches));
  }
  stream->start();
  // A logout that ran between the token check and the registration above found no stream to end;
  // asking again now closes that gap (a later logout finds the stream in the hub).
  bool live = false;
  try {
    // If this throws, `live` stays false and the watch is ended: a session that can't be confirmed
    // counts as over.
    live = tokens_.isLive(caller.tokenHash, Clock::now());
  } catch (const std::exception &error) {
    std::cerr << "norvale-deskd: watch failed: " << error.what() << std::endl;
  }
  if (!live) {
    // The stream has already started, so it is ended through its own method and not replaced by a
    // RefusedWatch.
    stream->end(grpc::Status(grpc::StatusCode::UNAUTHENTICATED, messages::kSessionEnded));
  }
  // gRPC receives a plain pointer and the local handle ends here, so another owner has to keep the
  // stream alive until gRPC is done with it.
  return stream.get();
}

} // namespace norvale::deskd
