#pragma once

#include "desk/api/call_cancel.h"
#include "desk/api/desk_event_stream.h"

#include "morvel/care/v1/desk.pb.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace norvale {

// The app's only door to the desk service. Every operation runs on the UI thread and fails only
// with ApiError. One object serves one restore or sign-in attempt and then its workspace.
class DeskApi {
public:
  virtual ~DeskApi() = default;

  // The bearer token, read anew at the start of every call.
  const std::optional<QString> &token() const { return token_; }
  void setToken(std::optional<QString> token) { token_ = std::move(token); }

  virtual QCoro::Task<morvel::care::v1::DeskSession> getDeskSession() = 0;
  virtual QCoro::Task<morvel::care::v1::DeskListTicketsResponse>
  listTickets(morvel::care::v1::DeskListTicketsRequest request) = 0;
  // The same, for a caller that may give the list up with `cancel`; a cancelled list fails with 1.
  // An api that cannot cancel lets the call run to its end.
  virtual QCoro::Task<morvel::care::v1::DeskListTicketsResponse>
  listTickets(morvel::care::v1::DeskListTicketsRequest request, std::shared_ptr<CallCancel> cancel) {
    static_cast<void>(cancel);
    return listTickets(std::move(request));
  }
  virtual QCoro::Task<morvel::care::v1::Ticket> getTicket(QString id) = 0;
  virtual QCoro::Task<std::vector<morvel::care::v1::Group>> listGroups() = 0;
  virtual QCoro::Task<morvel::care::v1::Ticket> routeTicket(morvel::care::v1::RouteTicketRequest request) = 0;
  virtual QCoro::Task<morvel::care::v1::Ticket>
  setTicketState(morvel::care::v1::SetTicketStateRequest request) = 0;
  virtual QCoro::Task<morvel::care::v1::Ticket> addNote(morvel::care::v1::AddNoteRequest request) = 0;

  // Opens the live stream. Its failures are ApiErrors; it never reports an expired session itself.
  virtual std::unique_ptr<DeskEventStream> watch() = 0;

  // Shuts the channel down without waiting; calls still running end as the shutdown lets them.
  virtual void close() = 0;

private:
  std::optional<QString> token_;
};

} // namespace norvale
