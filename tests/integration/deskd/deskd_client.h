#pragma once

#include "deskd_fixture.h"

#include "morvel/care/v1/desk.grpc.pb.h"
#include "morvel/identity/v1/auth.grpc.pb.h"

#include <grpcpp/grpcpp.h>

#include <memory>
#include <set>
#include <string>

namespace norvale::test {

// grpc++ clients of a DeskdFixture over real TLS, trusting only the build's CA.
class DeskdClient {
public:
  // `arguments` tune both channels (compression, message sizes); the TLS name is set here.
  explicit DeskdClient(const DeskdFixture &deskd, const grpc::ChannelArguments &arguments = {});

  std::unique_ptr<morvel::care::v1::DeskService::Stub> desk() const;
  std::unique_ptr<morvel::identity::v1::AuthService::Stub> identity() const;

  grpc::Status login(const QString &username, const QString &password, const QString &code,
                     morvel::identity::v1::LoginResponse *response = nullptr) const;
  // A desk token of the first account of this kind, as `norvale-deskd token` issues it, for tests
  // whose subject is not the sign-in (a code counts once, so they must not spend one); empty on
  // failure.
  std::string token(const QString &kind) const;
  grpc::Status logout(const std::string &token) const;
  // Adds an internal note to the ticket at `expectedVersion`; the changed ticket goes to `changed`.
  grpc::Status addNote(const std::string &token, const std::string &id, std::int64_t expectedVersion,
                       const std::string &text, morvel::care::v1::Ticket *changed = nullptr) const;

  // Sets the ticket's state at `expectedVersion`, with `resolution` for a final state; the changed
  // ticket goes to `changed`.
  grpc::Status setState(const std::string &token, const std::string &id, morvel::care::v1::TicketState state,
                        std::int64_t expectedVersion, const std::string &resolution = {},
                        morvel::care::v1::Ticket *changed = nullptr) const;

  // The whole ticket as the desk holds it now (an empty ticket when the call fails).
  morvel::care::v1::Ticket getTicket(const std::string &token, const std::string &id) const;
  // ListTickets as `token`; the call's status goes to `status` when one is given.
  morvel::care::v1::DeskListTicketsResponse
  listTickets(const std::string &token, const morvel::care::v1::DeskListTicketsRequest &request,
              grpc::Status *status = nullptr) const;

  // Calls a unary method ("/morvel.care.v1.DeskService/GetTicket") with these bytes as the request,
  // as a client with another idea of the message would.
  grpc::Status callWithBytes(const std::string &method, const std::string &request,
                             const std::string &token = {}) const;

  const DeskdFixture &server() const { return deskd_; }

  // A context with the bearer token and a deadline of a few seconds.
  static std::unique_ptr<grpc::ClientContext> context(const std::string &token);
  // A context for a watch: the bearer token (none when empty) and a deadline far beyond what any
  // test keeps a watch open, so that a read waiting for an event that never comes ends the test
  // instead of hanging it.
  static std::unique_ptr<grpc::ClientContext> watchContext(const std::string &token);

private:
  const DeskdFixture &deskd_;
  std::shared_ptr<grpc::Channel> deskChannel_;
  std::shared_ptr<grpc::Channel> identityChannel_;
};

// Hands out tickets that no earlier test of the program has used, so that tests do not meet each
// other's changes.
class UnusedTickets {
public:
  // An unused ticket in `state`, whole, as `token` reads it; a fatal error when none is left.
  morvel::care::v1::Ticket take(const DeskdClient &client, const std::string &token,
                                morvel::care::v1::TicketState state);
  bool wasTaken(const std::string &id) const { return used_.count(id) > 0; }

private:
  std::set<std::string> used_;
};

} // namespace norvale::test
