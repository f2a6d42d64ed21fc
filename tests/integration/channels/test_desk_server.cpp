#include "test_desk_server.h"

#include <QFile>

#include <grpcpp/security/server_credentials.h>
#include <grpcpp/server_builder.h>

#include <stdexcept>
#include <thread>

namespace norvale::test {

namespace {

using namespace morvel::care::v1;
using namespace morvel::identity::v1;

std::string readFile(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw std::runtime_error("cannot read " + path.toStdString());
  }
  return file.readAll().toStdString();
}

Ticket ticket(int number) {
  Ticket t;
  t.set_id("T" + std::to_string(number));
  t.set_tenantid("tenant-" + std::to_string(number % 7));
  t.set_tenantname("Tenant " + std::to_string(number % 7));
  t.set_subject("Channel " + std::to_string(number) + " shows no picture since this morning");
  t.set_description("The tenant reports that the channel stays black on every receiver of the building.");
  t.set_state(TICKET_STATE_NEW);
  t.set_group("field");
  t.set_version(1);
  t.mutable_openedat()->set_seconds(1700000000 + number);
  for (int e = 0; e < 3; ++e) {
    TicketEvent *event = t.add_events();
    event->set_author("desk");
    event->set_text("Event " + std::to_string(e));
    event->mutable_at()->set_seconds(1700000000 + number + e);
  }
  return t;
}

// Waits out a call the script says never to answer, until the client gives up.
void hang(grpc::ServerContext *context) {
  while (!context->IsCancelled()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

} // namespace

class DeskServiceImpl : public DeskService::Service {
public:
  explicit DeskServiceImpl(TestDeskServer &server) : server_(server) {}

  grpc::Status GetDeskSession(grpc::ServerContext *c, const GetDeskSessionRequest *,
                              DeskSession *reply) override {
    return answer(c, "GetDeskSession", [&] {
      reply->set_person("Dana Dispatcher");
      reply->add_roles("dispatcher");
      reply->set_canchange(true);
    });
  }
  grpc::Status ListTickets(grpc::ServerContext *c, const DeskListTicketsRequest *request,
                           DeskListTicketsResponse *reply) override {
    const int count = server_.script().ticketCount;
    return answer(c, "ListTickets", [&] {
      for (int i = 0; i < count && i < request->limit(); ++i) {
        *reply->add_tickets() = ticket(i);
      }
      reply->set_total(count);
    });
  }
  grpc::Status GetTicket(grpc::ServerContext *c, const GetTicketRequest *request, Ticket *reply) override {
    return answer(c, "GetTicket", [&] {
      *reply = ticket(7);
      reply->set_id(request->id());
    });
  }
  grpc::Status ListGroups(grpc::ServerContext *c, const ListGroupsRequest *,
                          ListGroupsResponse *reply) override {
    return answer(c, "ListGroups", [&] {
      for (const char *id : {"field", "network", "billing"}) {
        Group *group = reply->add_groups();
        group->set_id(id);
        group->set_name(std::string("Group ") + id);
      }
    });
  }
  grpc::Status RouteTicket(grpc::ServerContext *c, const RouteTicketRequest *request,
                           Ticket *reply) override {
    return answer(c, "RouteTicket", [&] {
      reply->set_id(request->id());
      reply->set_group(request->group());
      reply->set_assignee(request->assignee());
      reply->set_version(request->expectedversion() + 1);
    });
  }
  grpc::Status SetTicketState(grpc::ServerContext *c, const SetTicketStateRequest *request,
                              Ticket *reply) override {
    return answer(c, "SetTicketState", [&] {
      reply->set_id(request->id());
      reply->set_state(request->state());
      reply->set_resolution(request->resolution());
      reply->set_version(request->expectedversion() + 1);
    });
  }
  grpc::Status AddNote(grpc::ServerContext *c, const AddNoteRequest *request, Ticket *reply) override {
    return answer(c, "AddNote", [&] {
      reply->set_id(request->id());
      TicketEvent *event = reply->add_events();
      event->set_text(request->text());
      event->set_internal(request->internal());
      reply->set_version(request->expectedversion() + 1);
    });
  }

  grpc::Status Watch(grpc::ServerContext *c, const DeskWatchRequest *,
                     grpc::ServerWriter<DeskEvent> *writer) override {
    server_.note(c, "Watch");
    const ServerScript script = server_.script();
    ++server_.watchesOpen_;
    int sent = 0;
    while (!c->IsCancelled() && (sent < script.watchEvents || script.watchEndless)) {
      std::this_thread::sleep_for(script.watchPause);
      DeskEvent event;
      if (sent == 0) {
        event.set_resync(true);
      } else {
        *event.mutable_ticket() = ticket(sent);
      }
      if (!writer->Write(event)) {
        break;
      }
      ++sent;
    }
    --server_.watchesOpen_;
    return grpc::Status(script.code, script.message);
  }

private:
  template <class Fill> grpc::Status answer(grpc::ServerContext *c, const std::string &method, Fill fill) {
    server_.note(c, method);
    const ServerScript script = server_.script();
    if (script.neverAnswer) {
      hang(c);
      return grpc::Status(grpc::StatusCode::CANCELLED, "gave up");
    }
    const auto answerAt = std::chrono::steady_clock::now() + script.answerAfter;
    while (
        (std::chrono::steady_clock::now() < answerAt || (script.holdAnswers && !server_.answersReleased_)) &&
        !c->IsCancelled()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (script.code == grpc::StatusCode::OK) {
      fill();
    }
    return grpc::Status(script.code, script.message);
  }

  TestDeskServer &server_;
};

class AuthServiceImpl : public AuthService::Service {
public:
  explicit AuthServiceImpl(TestDeskServer &server) : server_(server) {}

  grpc::Status Login(grpc::ServerContext *c, const LoginRequest *request, LoginResponse *reply) override {
    server_.note(c, "Login");
    const ServerScript script = server_.script();
    if (script.neverAnswer) {
      hang(c);
      return grpc::Status::CANCELLED;
    }
    if (script.code != grpc::StatusCode::OK) {
      return grpc::Status(script.code, script.message);
    }
    reply->set_token("token-of-" + request->username() + "-" + request->totp());
    reply->set_idletimeoutseconds(1800);
    reply->mutable_person()->set_displayname("Dana Dispatcher");
    return grpc::Status::OK;
  }
  grpc::Status Logout(grpc::ServerContext *c, const LogoutRequest *, LogoutResponse *) override {
    server_.note(c, "Logout");
    return grpc::Status::OK;
  }

private:
  TestDeskServer &server_;
};

TestDeskServer::TestDeskServer(const QString &certificateFile, const QString &keyFile) {
  grpc::SslServerCredentialsOptions options;
  options.pem_key_cert_pairs.push_back({readFile(keyFile), readFile(certificateFile)});
  desk_ = std::make_unique<DeskServiceImpl>(*this);
  auth_ = std::make_unique<AuthServiceImpl>(*this);
  grpc::ServerBuilder builder;
  builder.AddListeningPort("127.0.0.1:0", grpc::SslServerCredentials(options), &port_);
  builder.RegisterService(desk_.get());
  builder.RegisterService(auth_.get());
  server_ = builder.BuildAndStart();
  if (!server_ || port_ == 0) {
    throw std::runtime_error("test server did not start");
  }
}

TestDeskServer::~TestDeskServer() {
  // Calls still hanging are cancelled at once.
  server_->Shutdown(std::chrono::system_clock::now());
  server_->Wait();
}

void TestDeskServer::setScript(const ServerScript &script) {
  const std::lock_guard guard(mutex_);
  script_ = script;
  answersReleased_ = false;
}

ServerScript TestDeskServer::script() const {
  const std::lock_guard guard(mutex_);
  return script_;
}

std::vector<SeenCall> TestDeskServer::seen() const {
  const std::lock_guard guard(mutex_);
  return seen_;
}

SeenCall TestDeskServer::lastSeen(const std::string &method) const {
  const std::lock_guard guard(mutex_);
  for (auto it = seen_.rbegin(); it != seen_.rend(); ++it) {
    if (it->method == method) {
      return *it;
    }
  }
  return {};
}

void TestDeskServer::note(grpc::ServerContext *context, const std::string &method) {
  const grpc::string_ref authority = context->ExperimentalGetAuthority();
  SeenCall call{method, {}, context->peer(), std::string(authority.data(), authority.size()), std::nullopt};
  const auto now = std::chrono::system_clock::now();
  if (context->deadline() < now + std::chrono::hours(24)) {
    call.deadline = std::chrono::duration_cast<std::chrono::milliseconds>(context->deadline() - now);
  }
  for (const auto &[name, value] : context->client_metadata()) {
    call.metadata.emplace(std::string(name.data(), name.size()), std::string(value.data(), value.size()));
  }
  const ServerScript script = this->script();
  for (const auto &[name, value] : script.headers) {
    context->AddInitialMetadata(name, value);
  }
  for (const auto &[name, value] : script.trailers) {
    context->AddTrailingMetadata(name, value);
  }
  const std::lock_guard guard(mutex_);
  seen_.push_back(std::move(call));
}

QString pkiFile(const QString &name) {
  return QStringLiteral(NORVALE_PKI_DIR "/") + name;
}

QByteArray pkiCa() {
  QFile file(pkiFile(QStringLiteral("ca.crt")));
  if (!file.open(QIODevice::ReadOnly)) {
    throw std::runtime_error("the development CA is missing");
  }
  return file.readAll();
}

} // namespace norvale::test
