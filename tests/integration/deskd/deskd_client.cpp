/*
 * Makes blocking calls to a running deskd over two TLS channels, one to the desk address and one
 * to the identity address. Each call takes a new stub on the shared channel and a new context,
 * which carries the bearer token and a deadline. Most helpers return the grpc status for the test
 * to judge; getTicket drops it and listTickets hands it over on request. UnusedTickets builds on
 * these two: it lists tickets of a state, remembers the ids it has given out and fetches the
 * chosen ticket whole.
 */
#include "deskd_client.h"

#include <grpcpp/generic/generic_stub.h>

#include <chrono>
#include <future>

namespace norvale::test {

namespace {

// Bounds every call made with context(), so a server that hangs fails the call instead of blocking
// the test program.
constexpr std::chrono::seconds kCallDeadline{10};
constexpr std::chrono::seconds kWatchDeadline{60};

// `arguments` comes by value, so the TLS name is set on a copy and the two channels do not affect
// each other.
std::shared_ptr<grpc::Channel> channelTo(const QString &address, const QByteArray &ca, const char *tlsName,
                                         grpc::ChannelArguments arguments) {
  grpc::SslCredentialsOptions tls;
  tls.pem_root_certs = ca.toStdString();
  // The certificate is checked against this name instead of the host in the address that is
  // dialled.
  arguments.SetSslTargetNameOverride(tlsName);
  return grpc::CreateCustomChannel(address.toStdString(), grpc::SslCredentials(tls), arguments);
}

} // namespace

// Address and CA are read from the fixture once, here. The fixture is kept by reference and must
// outlive the client.
DeskdClient::DeskdClient(const DeskdFixture &deskd, const grpc::ChannelArguments &arguments)
    : deskd_(deskd),
      deskChannel_(channelTo(deskd.deskAddress(), deskd.caCertificate(), "desk.norvale.test", arguments)),
      identityChannel_(
          channelTo(deskd.identityAddress(), deskd.caCertificate(), "keyvane.norvale.test", arguments)) {}

// Stubs are cheap and share the channel, so a new one for each call does not mean a new
// connection.
std::unique_ptr<morvel::care::v1::DeskService::Stub> DeskdClient::desk() const {
  return morvel::care::v1::DeskService::NewStub(deskChannel_);
}

std::unique_ptr<morvel::identity::v1::AuthService::Stub> DeskdClient::identity() const {
  return morvel::identity::v1::AuthService::NewStub(identityChannel_);
}

std::unique_ptr<grpc::ClientContext> DeskdClient::context(const std::string &token) {
  auto context = std::make_unique<grpc::ClientContext>();
  // The deadline is a point in time, counted from here and not from the start of the call. A
  // context serves one call only, so make it just before use.
  context->set_deadline(std::chrono::system_clock::now() + kCallDeadline);
  // With an empty token no authorization entry is sent at all, which is how tests call without
  // signing in.
  if (!token.empty()) {
    context->AddMetadata("authorization", "Bearer " + token);
  }
  return context;
}

std::unique_ptr<grpc::ClientContext> DeskdClient::watchContext(const std::string &token) {
  auto watch = context(token);
  // Replaces the shorter deadline that context() has set; this works because the call has not
  // started yet.
  watch->set_deadline(std::chrono::system_clock::now() + kWatchDeadline);
  return watch;
}

grpc::Status DeskdClient::login(const QString &username, const QString &password, const QString &code,
                                morvel::identity::v1::LoginResponse *response) const {
  morvel::identity::v1::LoginRequest request;
  request.set_username(username.toStdString());
  request.set_password(password.toStdString());
  request.set_totp(code.toStdString());
  // grpc needs a message to write into even when the caller does not want the answer.
  morvel::identity::v1::LoginResponse ignored;
  const auto ctx = context({});
  // The temporary stub lives to the end of this statement, which covers the whole blocking call.
  return identity()->Login(ctx.get(), request, response ? response : &ignored);
}

std::string DeskdClient::token(const QString &kind) const {
  // An empty list makes value(0) a default value, so a failure comes out as an empty string.
  return deskd_.tokens(deskd_.account(kind).username, 1).value(0).toStdString();
}

grpc::Status DeskdClient::logout(const std::string &token) const {
  morvel::identity::v1::LogoutResponse response;
  const auto ctx = context(token);
  return identity()->Logout(ctx.get(), morvel::identity::v1::LogoutRequest(), &response);
}

} // namespace norvale::test

namespace norvale::test {

grpc::Status DeskdClient::addNote(const std::string &token, const std::string &id,
                                  std::int64_t expectedVersion, const std::string &text,
                                  morvel::care::v1::Ticket *changed) const {
  morvel::care::v1::AddNoteRequest request;
  request.set_id(id);
  request.set_text(text);
  request.set_internal(true);
  // Sent as given, so a test can pass an old version on purpose to provoke a refusal.
  request.set_expectedversion(expectedVersion);
  morvel::care::v1::Ticket ignored;
  const auto ctx = context(token);
  return desk()->AddNote(ctx.get(), request, changed ? changed : &ignored);
}

grpc::Status DeskdClient::setState(const std::string &token, const std::string &id,
                                   morvel::care::v1::TicketState state, std::int64_t expectedVersion,
                                   const std::string &resolution, morvel::care::v1::Ticket *changed) const {
  morvel::care::v1::SetTicketStateRequest request;
  request.set_id(id);
  request.set_state(state);
  // Set for every state, even when empty, so that the server decides whether a resolution is
  // required.
  request.set_resolution(resolution);
  request.set_expectedversion(expectedVersion);
  morvel::care::v1::Ticket ignored;
  const auto ctx = context(token);
  return desk()->SetTicketState(ctx.get(), request, changed ? changed : &ignored);
}

} // namespace norvale::test

namespace norvale::test {

grpc::Status DeskdClient::callWithBytes(const std::string &method, const std::string &request,
                                        const std::string &token) const {
  // The package in the method path picks the channel: "/morvel.identity.v1.AuthService/Login" goes
  // to the identity address, "/morvel.care.v1.DeskService/GetTicket" to the desk.
  const bool identity = method.rfind("/morvel.identity.", 0) == 0;
  grpc::GenericStub stub(identity ? identityChannel_ : deskChannel_);
  // The bytes go out as they are, without being parsed, so they need not form a valid message.
  grpc::Slice slice(request);
  const grpc::ByteBuffer body(&slice, 1);
  grpc::ByteBuffer response;
  const auto ctx = context(token);
  std::promise<grpc::Status> done;
  stub.UnaryCall(ctx.get(), method, grpc::StubOptions(), &body, &response,
                 [&done](grpc::Status status) { done.set_value(std::move(status)); });
  // The callback writes to `done` on this stack frame, and the call uses the context and both
  // buffers. Waiting here keeps them all alive until it has ended; the context's deadline bounds
  // the wait.
  return done.get_future().get();
}

morvel::care::v1::Ticket DeskdClient::getTicket(const std::string &token, const std::string &id) const {
  morvel::care::v1::GetTicketRequest request;
  request.set_id(id);
  morvel::care::v1::Ticket ticket;
  const auto ctx = context(token);
  // The status is dropped: after a failed call the ticket keeps its default fields, such as
  // version 0.
  desk()->GetTicket(ctx.get(), request, &ticket);
  return ticket;
}

morvel::care::v1::DeskListTicketsResponse
DeskdClient::listTickets(const std::string &token, const morvel::care::v1::DeskListTicketsRequest &request,
                         grpc::Status *status) const {
  morvel::care::v1::DeskListTicketsResponse response;
  const auto ctx = context(token);
  const grpc::Status result = desk()->ListTickets(ctx.get(), request, &response);
  if (status) {
    *status = result;
  }
  return response;
}

morvel::care::v1::Ticket UnusedTickets::take(const DeskdClient &client, const std::string &token,
                                             morvel::care::v1::TicketState state) {
  morvel::care::v1::DeskListTicketsRequest request;
  request.add_states(state);
  // Asked for anew each time, because earlier tests may have moved tickets to another state. A
  // failed call looks like an empty list here and ends in the check below the loop.
  const morvel::care::v1::DeskListTicketsResponse listed = client.listTickets(token, request);
  for (const morvel::care::v1::Ticket &ticket : listed.tickets()) {
    // Lists leave timelines out; the tests compare whole tickets.
    if (used_.insert(ticket.id()).second) {
      return client.getTicket(token, ticket.id());
    }
  }
  // An empty list may be the first sign of a server that crashed: say so rather than blame the desk.
  if (!client.server().stillServing()) {
    qFatal("%s", qPrintable(client.server().error()));
  }
  // qFatal ends the program, so no path leaves the function without a ticket.
  qFatal("no unused ticket left");
}

} // namespace norvale::test
