// The inbox's search on desks of every size, end to end: a real norvale-deskd (its own process, over
// TLS) holding a demo desk of 1 250, 10 000, 100 000 or 1 000 000 tickets, and in this process the
// real InboxScreen over a DeskStore and the real gRPC desk API. Per desk size it reports:
//   - ready_ms: from starting norvale-deskd until it answers a call, ready_cpu_ms the CPU time it used
//     for that (on a busy machine the first also counts waiting for a core); rss_MiB: its resident memory
//     once ready, rss_after_MiB after the searches below;
//   - the server's ListTickets over TLS per query shape, p50 and p99 of 40 calls (a raw stub, so the
//     figures are the server's and the wire's, not the app's), with the answer's size;
//   - load_ms: the store's reload (groups and the first page) until the inbox is painted;
//   - typing words and erasing them, one keystroke at a time: from the key press until the list that
//     answers that key has been painted, median and p99, and this thread's CPU time for it, split
//     into the key's own work (field, filters, the inbox over what is loaded) and the answer's
//     (taken into the store, the inbox rebuilt and painted); waiting for events costs CPU too.
// Seeded desks are kept under the temporary folder and reused (seed_s says how long a seed took).
//
// Run offscreen: QT_QPA_PLATFORM=offscreen ./desk_search_bench [--benchmark_filter=desk/100000]
#include "desk/api/care_channel.h"
#include "desk/api/grpc_desk_api.h"
#include "desk/state/desk_store.h"
#include "desk/ui/inbox/inbox_screen.h"
#include "event_loop.h"
#include "kit/morvel_search_field.h"

#include "morvel/care/v1/desk.grpc.pb.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTcpServer>
#include <benchmark/benchmark.h>

#include "bench_measures.h"
#include <grpcpp/grpcpp.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <unistd.h>
#include <vector>

using namespace norvale;
using namespace norvale::bench;
using namespace morvel::care::v1;

namespace {

constexpr int kListCalls = 40;
const QString kDeskd = QStringLiteral(NORVALE_DESKD);
const QString kPki = QStringLiteral(NORVALE_PKI_DIR);

double residentMiB(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) {
    return -1;
  }
  for (const QByteArray &line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) {
      return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
  }
  return -1;
}

// CPU time (user and system) a process has used, in milliseconds: its start-up cost whatever else
// the machine is doing meanwhile.
double cpuMillisOf(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) {
    return -1;
  }
  // The fields after the command's name, which is in parentheses and may hold blanks.
  const QByteArray line = stat.readAll();
  const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
  const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();
  return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

int freePort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

QByteArray run(const QStringList &arguments) {
  QProcess process;
  process.start(kDeskd, arguments);
  if (!process.waitForFinished(30 * 60 * 1000) || process.exitCode() != 0) {
    throw std::runtime_error("norvale-deskd " + arguments.join(' ').toStdString() +
                             " failed: " + process.readAllStandardError().toStdString());
  }
  return process.readAllStandardOutput();
}

// Counts the lists the store starts and the ones that have ended, so that a keystroke can be
// followed until the list that answers it has arrived.
class CountingDeskApi : public DeskApi {
public:
  explicit CountingDeskApi(std::shared_ptr<GrpcDeskApi> inner) : inner_(std::move(inner)) {}
  int started = 0;
  int ended = 0;
  // This thread's CPU time when the last list's answer reached it, before the store took it in.
  double answeredAtCpuMillis = 0;

  QCoro::Task<DeskSession> getDeskSession() override { return inner_->getDeskSession(); }
  QCoro::Task<DeskListTicketsResponse> listTickets(DeskListTicketsRequest request) override {
    return counted(inner_->listTickets(std::move(request)));
  }
#if __has_include("desk/api/call_cancel.h")
  QCoro::Task<DeskListTicketsResponse> listTickets(DeskListTicketsRequest request,
                                                   std::shared_ptr<CallCancel> cancel) override {
    return counted(inner_->listTickets(std::move(request), std::move(cancel)));
  }
#endif
  QCoro::Task<Ticket> getTicket(QString id) override {
    return inner_->getTicket(std::move(id));
  }
  QCoro::Task<std::vector<Group>> listGroups() override {
    return inner_->listGroups();
  }
  QCoro::Task<Ticket> routeTicket(RouteTicketRequest request) override {
    return inner_->routeTicket(std::move(request));
  }
  QCoro::Task<Ticket> setTicketState(SetTicketStateRequest request) override {
    return inner_->setTicketState(std::move(request));
  }
  QCoro::Task<Ticket> addNote(AddNoteRequest request) override {
    return inner_->addNote(std::move(request));
  }
  std::unique_ptr<DeskEventStream> watch() override {
    return inner_->watch();
  }
  void close() override {
    inner_->close();
  }

private:
  QCoro::Task<DeskListTicketsResponse> counted(QCoro::Task<DeskListTicketsResponse> call) {
    ++started;
    try {
      DeskListTicketsResponse response = co_await std::move(call);
      answeredAtCpuMillis = threadCpuMillis();
      ++ended;
      co_return response;
    } catch (...) {
      ++ended;
      throw;
    }
  }

  std::shared_ptr<GrpcDeskApi> inner_;
};

// A seeded desk served by its own norvale-deskd, and a dispatcher's token for it.
struct ServedDesk {
  QString data;
  QProcess deskd;
  int port = 0;
  QString token;
  double seedSeconds = 0;
  double readyMillis = 0;
  double readyCpuMillis = 0;

  explicit ServedDesk(int tickets) {
    data = QDir::temp().filePath(QStringLiteral("norvale-desk-search-%1").arg(tickets));
    if (!QFile::exists(data + QStringLiteral("/demo-accounts.json"))) {
      QDir(data).removeRecursively();
      QElapsedTimer seeding;
      seeding.start();
      run({"seed", "--data", data, "--tickets", QString::number(tickets)});
      seedSeconds = double(seeding.elapsed()) / 1000.0;
    }
    token = QString::fromUtf8(run({"token", "dana", "--data", data}).trimmed());
    port = freePort();
    QElapsedTimer ready;
    ready.start();
    deskd.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    deskd.start(kDeskd, {"serve", "--data", data, "--pki", kPki, "--desk-port", QString::number(port),
                         "--identity-port", QString::number(freePort())});
    if (!deskd.waitForStarted()) {
      throw std::runtime_error("norvale-deskd could not be started");
    }
    const auto stub = DeskService::NewStub(channel());
    while (true) {
      // Waits for the port to open, trying again every few milliseconds (see channel()).
      grpc::ClientContext context;
      context.AddMetadata("authorization", "Bearer " + token.toStdString());
      context.set_wait_for_ready(true);
      context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(2));
      ListGroupsResponse groups;
      if (stub->ListGroups(&context, ListGroupsRequest(), &groups).ok()) {
        break;
      }
      if (deskd.state() != QProcess::Running || ready.elapsed() > 120000) {
        throw std::runtime_error("norvale-deskd did not start");
      }
    }
    readyMillis = double(ready.nsecsElapsed()) / 1e6;
    readyCpuMillis = cpuMillisOf(deskd.processId());
  }
  ~ServedDesk() {
    deskd.terminate();
    deskd.waitForFinished(10000);
  }

  std::shared_ptr<grpc::Channel> channel() const {
    QFile ca(kPki + QStringLiteral("/ca.crt"));
    ca.open(QIODevice::ReadOnly);
    grpc::SslCredentialsOptions trust;
    trust.pem_root_certs = ca.readAll().toStdString();
    grpc::ChannelArguments arguments;
    arguments.SetSslTargetNameOverride("desk.norvale.test");
    arguments.SetMaxReceiveMessageSize(64 * 1024 * 1024);
    // A server still starting is tried again soon, so that its start-up time is measured closely.
    arguments.SetInt(GRPC_ARG_INITIAL_RECONNECT_BACKOFF_MS, 5);
    arguments.SetInt(GRPC_ARG_MIN_RECONNECT_BACKOFF_MS, 5);
    arguments.SetInt(GRPC_ARG_MAX_RECONNECT_BACKOFF_MS, 20);
    return grpc::CreateCustomChannel("127.0.0.1:" + std::to_string(port), grpc::SslCredentials(trust),
                                     arguments);
  }
};

struct QueryShape {
  const char *name;
  const char *query;
  std::vector<TicketState> states;
  const char *tenant;
};

const std::vector<QueryShape> &shapes() {
  static const std::vector<QueryShape> all = {
      {"first_page", "", {}, ""},
      {"no_match", "zqxj", {}, ""},
      {"full_page", "net", {}, ""},
      {"word", "sport", {}, ""},
      {"one_char", "e", {}, ""},
      {"id_prefix", "t1234", {}, ""},
      {"open_word",
       "fibre",
       {TICKET_STATE_NEW, TICKET_STATE_ACKNOWLEDGED, TICKET_STATE_IN_PROGRESS,
        TICKET_STATE_WAITING_FOR_TENANT},
       ""},
      {"tenant", "", {}, "net-harbour"},
  };
  return all;
}

void listShapes(benchmark::State &state, ServedDesk &desk) {
  const auto stub = DeskService::NewStub(desk.channel());
  for (const QueryShape &shape : shapes()) {
    DeskListTicketsRequest request;
    request.set_query(shape.query);
    request.set_tenantid(shape.tenant);
    for (const TicketState s : shape.states) {
      request.add_states(s);
    }
    request.set_limit(1000);
    std::vector<double> millis;
    std::size_t bytes = 0;
    for (int call = -3; call < kListCalls; ++call) {
      grpc::ClientContext context;
      context.AddMetadata("authorization", "Bearer " + desk.token.toStdString());
      DeskListTicketsResponse response;
      QElapsedTimer timer;
      timer.start();
      const grpc::Status status = stub->ListTickets(&context, request, &response);
      const double elapsed = double(timer.nsecsElapsed()) / 1e6;
      if (!status.ok()) {
        throw std::runtime_error("ListTickets failed: " + status.error_message());
      }
      if (call >= 0) {
        millis.push_back(elapsed);
      }
      bytes = response.ByteSizeLong();
    }
    const std::string name = shape.name;
    state.counters["list_" + name + "_p50_ms"] = percentile(millis, 0.5);
    state.counters["list_" + name + "_p99_ms"] = percentile(millis, 0.99);
    state.counters["list_" + name + "_KiB"] = double(bytes) / 1024.0;
  }
}

struct Keystroke {
  Qt::Key key;
  QString text;
};

std::vector<Keystroke> keystrokes() {
  std::vector<Keystroke> keys;
  for (const QString &word : {QStringLiteral("sport"), QStringLiteral("harbour"), QStringLiteral("t12"),
                              QStringLiteral("freez"), QStringLiteral("fibre net")}) {
    for (const QChar c : word) {
      keys.push_back({Qt::Key_unknown, QString(c)});
    }
    for (int i = 0; i < word.size(); ++i) {
      keys.push_back({Qt::Key_Backspace, QString()});
    }
  }
  return keys;
}

void typing(benchmark::State &state, ServedDesk &desk) {
  auto grpcApi =
      std::make_shared<GrpcDeskApi>(createCareChannel(Endpoint{QStringLiteral("127.0.0.1"), desk.port,
                                                               QStringLiteral("desk.norvale.test"), false},
                                                      [] {
                                                        QFile ca(kPki + QStringLiteral("/ca.crt"));
                                                        ca.open(QIODevice::ReadOnly);
                                                        return ca.readAll();
                                                      }()),
                                    [] {});
  grpcApi->setToken(desk.token);
  auto api = std::make_shared<CountingDeskApi>(grpcApi);
  auto store = std::make_unique<DeskStore>(api);
  auto inbox = std::make_unique<InboxScreen>(store.get(), true);
  inbox->resize(1280, 800);
  inbox->show();
  test::drainEvents();

  // Until every list asked for has been answered and the inbox has shown the last answer.
  const auto waitForLists = [&] {
    while (api->ended < api->started) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    QCoreApplication::processEvents();
    while (inbox->refreshPending()) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
  };
  QElapsedTimer loading;
  loading.start();
  store->reload();
  while (!store->loaded() && !store->loadError()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
  waitForLists();
  inbox->repaint();
  state.counters["load_ms"] = double(loading.nsecsElapsed()) / 1e6;
  if (!store->loaded()) {
    throw std::runtime_error("the desk did not load");
  }

  QLineEdit *field = inbox->searchField()->lineEdit();
  field->setFocus();
  std::vector<double> millis;
  std::vector<double> cpuMillis;
  std::vector<double> keyCpuMillis;
  std::vector<double> answerCpuMillis;
  for (const Keystroke &stroke : keystrokes()) {
    QKeyEvent key(QEvent::KeyPress, stroke.key, Qt::NoModifier, stroke.text);
    QElapsedTimer timer;
    const double cpuBefore = threadCpuMillis();
    timer.start();
    // The key itself: the field, the store's filters and the inbox over what is loaded.
    QCoreApplication::sendEvent(field, &key);
    keyCpuMillis.push_back(threadCpuMillis() - cpuBefore);
    waitForLists();
    inbox->repaint();
    const double cpuAfter = threadCpuMillis();
    millis.push_back(double(timer.nsecsElapsed()) / 1e6);
    cpuMillis.push_back(cpuAfter - cpuBefore);
    // The server's answer: taken into the store, the inbox rebuilt and painted.
    answerCpuMillis.push_back(cpuAfter - api->answeredAtCpuMillis);
  }
  state.counters["key_median_ms"] = percentile(millis, 0.5);
  state.counters["key_p99_ms"] = percentile(millis, 0.99);
  state.counters["key_cpu_median_ms"] = percentile(cpuMillis, 0.5);
  state.counters["key_cpu_p99_ms"] = percentile(cpuMillis, 0.99);
  state.counters["key_local_cpu_median_ms"] = percentile(keyCpuMillis, 0.5);
  state.counters["key_answer_cpu_median_ms"] = percentile(answerCpuMillis, 0.5);
  state.counters["keys"] = double(millis.size());

  inbox.reset();
  store->dispose();
  store.reset();
  api->close();
  test::drainEvents();
}

void desk(benchmark::State &state) {
  ServedDesk served(int(state.range(0)));
  for (auto _ : state) {
    state.counters["seed_s"] = served.seedSeconds;
    state.counters["ready_ms"] = served.readyMillis;
    state.counters["ready_cpu_ms"] = served.readyCpuMillis;
    state.counters["rss_MiB"] = residentMiB(served.deskd.processId());
    listShapes(state, served);
    typing(state, served);
    state.counters["rss_after_MiB"] = residentMiB(served.deskd.processId());
  }
}

} // namespace

BENCHMARK(desk)->Arg(1250)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
