#pragma once

#include "ticket_repository.h"
#include "token_store.h"
#include "update_hints.h"
#include "watch_hub.h"

#include "morvel/care/v1/desk.grpc.pb.h"

namespace norvale::deskd {

// The desk service: every call is authenticated by its bearer token; changes are checked against the
// version the caller last saw; every created or changed ticket is announced to the open watches.
class DeskService final : public morvel::care::v1::DeskService::CallbackService {
public:
  DeskService(TokenStore &tokens, TicketRepository &tickets, WatchHub &hub, UpdateHints &hints);

  grpc::ServerUnaryReactor *GetDeskSession(grpc::CallbackServerContext *context,
                                           const morvel::care::v1::GetDeskSessionRequest *request,
                                           morvel::care::v1::DeskSession *response) override;
  grpc::ServerUnaryReactor *ListTickets(grpc::CallbackServerContext *context,
                                        const morvel::care::v1::DeskListTicketsRequest *request,
                                        morvel::care::v1::DeskListTicketsResponse *response) override;
  grpc::ServerUnaryReactor *GetTicket(grpc::CallbackServerContext *context,
                                      const morvel::care::v1::GetTicketRequest *request,
                                      morvel::care::v1::Ticket *response) override;
  grpc::ServerUnaryReactor *ListGroups(grpc::CallbackServerContext *context,
                                       const morvel::care::v1::ListGroupsRequest *request,
                                       morvel::care::v1::ListGroupsResponse *response) override;
  grpc::ServerUnaryReactor *RouteTicket(grpc::CallbackServerContext *context,
                                        const morvel::care::v1::RouteTicketRequest *request,
                                        morvel::care::v1::Ticket *response) override;
  grpc::ServerUnaryReactor *SetTicketState(grpc::CallbackServerContext *context,
                                           const morvel::care::v1::SetTicketStateRequest *request,
                                           morvel::care::v1::Ticket *response) override;
  grpc::ServerUnaryReactor *AddNote(grpc::CallbackServerContext *context,
                                    const morvel::care::v1::AddNoteRequest *request,
                                    morvel::care::v1::Ticket *response) override;
  grpc::ServerWriteReactor<morvel::care::v1::DeskEvent> *
  Watch(grpc::CallbackServerContext *context, const morvel::care::v1::DeskWatchRequest *request) override;

private:
  // Update hints, token and desk role; on success fills `caller`.
  grpc::Status admit(grpc::CallbackServerContext &context, Caller &caller);
  // Runs `body` after admission and finishes the call with its status; failures become INTERNAL.
  grpc::ServerUnaryReactor *unary(grpc::CallbackServerContext *context,
                                  const std::function<grpc::Status(const Caller &)> &body);
  grpc::Status changeTicket(const std::string &id, std::int64_t expectedVersion,
                            const TicketRepository::Edit &edit, morvel::care::v1::Ticket &response,
                            ChangeLimits limits = kStateChangeLimits);

  TokenStore &tokens_;
  TicketRepository &tickets_;
  WatchHub &hub_;
  UpdateHints &hints_;
};

} // namespace norvale::deskd
