#pragma once

#include "ticket_repository.h"
#include "token_store.h"
#include "update_hints.h"
#include "watch_hub.h"

#include "morvel/care/v1/desk.grpc.pb.h"

namespace norvale::deskd {

// The desk service: every call is authenticated by its bearer token; changes are checked against the
// version the caller last saw; every created or changed ticket is announced to the open watches. Every
// method reads its request itself (see UnaryCall), and Watch writes events that were encoded once
// for all watches.
class DeskService final : public morvel::care::v1::DeskService::CallbackService {
public:
  DeskService(TokenStore &tokens, TicketRepository &tickets, WatchHub &hub, UpdateHints &hints);

private:
  grpc::ServerWriteReactor<grpc::ByteBuffer> *watch(grpc::CallbackServerContext *context,
                                                    const grpc::ByteBuffer *request);
  // Update hints, token and desk role; on success fills `caller`.
  grpc::Status admit(grpc::CallbackServerContext &context, Caller &caller);
  // Serves the unary method with this index (its place in the service definition): reads the request,
  // admits the caller, runs `body` and finishes the call with its status; failures become INTERNAL.
  template <class Request, class Response>
  void serve(int method, grpc::Status (DeskService::*body)(const Caller &, const Request &, Response &));
  template <class Request, class Response, class Body> void serveWith(int method, Body body);
  // The same for a body that also looks at the call itself.
  template <class Request, class Response>
  void serve(int method, grpc::Status (DeskService::*body)(grpc::CallbackServerContext &, const Caller &,
                                                           const Request &, Response &));

  grpc::Status getDeskSession(const Caller &caller, const morvel::care::v1::GetDeskSessionRequest &request,
                              morvel::care::v1::DeskSession &response);
  grpc::Status listTickets(grpc::CallbackServerContext &context, const Caller &caller,
                           const morvel::care::v1::DeskListTicketsRequest &request,
                           morvel::care::v1::DeskListTicketsResponse &response);
  grpc::Status getTicket(const Caller &caller, const morvel::care::v1::GetTicketRequest &request,
                         morvel::care::v1::Ticket &response);
  grpc::Status listGroups(const Caller &caller, const morvel::care::v1::ListGroupsRequest &request,
                          morvel::care::v1::ListGroupsResponse &response);
  grpc::Status routeTicket(const Caller &caller, const morvel::care::v1::RouteTicketRequest &request,
                           morvel::care::v1::Ticket &response);
  grpc::Status setTicketState(const Caller &caller, const morvel::care::v1::SetTicketStateRequest &request,
                              morvel::care::v1::Ticket &response);
  grpc::Status addNote(const Caller &caller, const morvel::care::v1::AddNoteRequest &request,
                       morvel::care::v1::Ticket &response);
  grpc::Status changeTicket(const std::string &id, std::int64_t expectedVersion,
                            const TicketRepository::Edit &edit, morvel::care::v1::Ticket &response,
                            ChangeLimits limits = kStateChangeLimits);

  TokenStore &tokens_;
  TicketRepository &tickets_;
  WatchHub &hub_;
  UpdateHints &hints_;
};

} // namespace norvale::deskd
