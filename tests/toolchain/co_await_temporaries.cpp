// Does the compiler destroy a temporary of a co_await expression once? Build it in a sanitizer build
// and run each case:
//   cmake --build build-asan --target co_await_temporaries
//   for c in 1 2 3 4 5 6 7; do build-asan/tests/toolchain/co_await_temporaries $c; done
// A case passes when it prints "ok" and AddressSanitizer stays silent. With GCC 12.2, cases 1 to 4
// (temporaries inside the co_await expression) end in "attempting double-free"; cases 5 to 7 (named
// variables, or the task made first and awaited by name) pass. The rule this settles is written at
// the top of src/desk/state/detached.h.
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

int live = 0;

// Owns heap memory, so that a second destruction is a double free the sanitizer sees.
struct Tracked {
  std::string text = std::string(64, 'x');
  Tracked() { ++live; }
  Tracked(const Tracked &other) : text(other.text) { ++live; }
  Tracked(Tracked &&other) noexcept : text(std::move(other.text)) { ++live; }
  ~Tracked() { --live; }
};

struct Record {
  QString name;
  Tracked tracked;
};

QCoro::Task<> nextTurn() {
  QTimer timer;
  timer.setSingleShot(true);
  timer.start(0);
  co_await timer;
}

QCoro::Task<int> runFunction(std::function<int()> function) {
  co_await nextTurn();
  co_return function();
}

QCoro::Task<int> takeRecord(Record record) {
  co_await nextTurn();
  co_return int(record.name.size() + record.tracked.text.size());
}

QCoro::Task<int> takeReference(const Record &record) {
  co_await nextTurn();
  co_return int(record.name.size());
}

QCoro::Task<int> runCase(int which) {
  switch (which) {
  case 1: // a lambda converted to a std::function parameter
    co_return co_await runFunction([tracked = Tracked()] { return int(tracked.text.size()); });
  case 2: // a brace-initialised record passed by value
    co_return co_await takeRecord(Record{QStringLiteral("dana"), Tracked()});
  case 3: // a record bound to a reference parameter
    co_return co_await takeReference(Record{QStringLiteral("kim"), Tracked()});
  case 4: // a lambda in a conditional
    co_return co_await (which > 0 ? runFunction([tracked = Tracked()] { return 1; })
                                  : runFunction([] { return 2; }));
  case 5: { // a named record, copied into the parameter
    const Record record{QStringLiteral("dana"), Tracked()};
    co_return co_await takeRecord(record);
  }
  case 6: { // the task made first, then awaited by name
    QCoro::Task<int> task = takeRecord(Record{QStringLiteral("dana"), Tracked()});
    co_return co_await std::move(task);
  }
  case 7: { // a named lambda
    const auto function = [tracked = Tracked()] { return int(tracked.text.size()); };
    QCoro::Task<int> task = runFunction(function);
    co_return co_await std::move(task);
  }
  default:
    co_return -1;
  }
}

QCoro::Task<> drive(int which, int *result) {
  co_await nextTurn();
  *result = co_await runCase(which);
  QCoreApplication::quit();
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const int which = argc > 1 ? std::atoi(argv[1]) : 0;
  int result = -1;
  QCoro::Task<> running = drive(which, &result);
  QCoreApplication::exec();
  const bool ok = result >= 0 && live == 0;
  std::printf("case %d: %s (live objects left: %d)\n", which, ok ? "ok" : "FAILED", live);
  return ok ? 0 : 1;
}
