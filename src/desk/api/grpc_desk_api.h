#pragma once

#include "desk/api/desk_api.h"
#include "rpc/endpoint.h"
#include "rpc/update_channel.h"

#include "morvel/care/v1/desk.grpc.pb.h"

#include <QByteArray>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace norvale {

// Deadline of every unary desk call; the watch has none.
inline constexpr std::chrono::milliseconds kDeskCallDeadline = std::chrono::seconds(20);

// The desk service over one desk channel, owned. Lives for one restore or sign-in attempt and, when
// that succeeds, for its workspace. Use it from the UI thread.
//
// close() lets go of everything: calls still running are cancelled (they fail with 1), the stubs
// and the channel are dropped so that the connection ends now rather than after its idle time,
// and the expired callback is never called again, not even for an answer already on its way.
class GrpcDeskApi : public DeskApi {
public:
  // onExpired runs on the UI thread, once for each tokened unary call the desk answers with 16
  // before close().
  GrpcDeskApi(const QByteArray &ca, const Endpoint &endpoint, std::function<void()> onExpired);
  GrpcDeskApi(std::shared_ptr<UpdateChannel> channel, std::function<void()> onExpired,
              std::chrono::milliseconds callDeadline = kDeskCallDeadline);
  ~GrpcDeskApi() override;

  QCoro::Task<morvel::care::v1::DeskSession> getDeskSession() override;
  QCoro::Task<morvel::care::v1::DeskListTicketsResponse>
  listTickets(morvel::care::v1::DeskListTicketsRequest request) override;
  QCoro::Task<morvel::care::v1::DeskListTicketsResponse>
  listTickets(morvel::care::v1::DeskListTicketsRequest request, std::shared_ptr<CallCancel> cancel) override;
  QCoro::Task<morvel::care::v1::Ticket> getTicket(QString id) override;
  QCoro::Task<std::vector<morvel::care::v1::Group>> listGroups() override;
  QCoro::Task<morvel::care::v1::Ticket> routeTicket(morvel::care::v1::RouteTicketRequest request) override;
  QCoro::Task<morvel::care::v1::Ticket>
  setTicketState(morvel::care::v1::SetTicketStateRequest request) override;
  QCoro::Task<morvel::care::v1::Ticket> addNote(morvel::care::v1::AddNoteRequest request) override;
  std::unique_ptr<DeskEventStream> watch() override;
  void close() override;

private:
  using Stub = morvel::care::v1::DeskService::Stub;

  // The stub for a call starting now; null once the channel is shut down.
  std::shared_ptr<Stub> stub();

  // Starts a unary call with the token, the deadline and the expired callback of this moment; a
  // `cancel` given ends it on the wire when the caller gives it up.
  template <class Request, class Reply, class Method>
  QCoro::Task<Reply> unary(Request request, Method method, std::shared_ptr<CallCancel> cancel = nullptr);

  // Remembers a call so that close() can cancel it; forgets calls that have ended.
  void track(const std::shared_ptr<grpc::ClientContext> &context);

  std::shared_ptr<UpdateChannel> channel_;
  // Shared with every call; close() empties it.
  std::shared_ptr<std::function<void()>> onExpired_;
  std::vector<std::weak_ptr<grpc::ClientContext>> running_;
  std::chrono::milliseconds callDeadline_;
  // The stub follows the channel when it is renewed for its age.
  std::shared_ptr<grpc::Channel> stubChannel_;
  std::shared_ptr<Stub> stub_;
};

} // namespace norvale
