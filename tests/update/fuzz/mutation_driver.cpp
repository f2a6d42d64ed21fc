// Stands in for libFuzzer where the compiler has none: mutates the seed files at random for a
// bounded time and hands every result to the fuzz target, which aborts on a finding. The input that
// was being tried is written to "crash-input" first, so a finding can be replayed:
//   mutation_driver SECONDS SEED_DIR [REPLAY_FILE]

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace {

constexpr qsizetype kMaxInputBytes = 8192;

QByteArray readFile(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void run(const QByteArray &input) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(input.constData()),
                         static_cast<std::size_t>(input.size()));
}

// One of the changes that find faults in readers: a flipped bit, a byte or a run of bytes
// inserted, removed or repeated, and the bytes readers trip over most.
void mutate(QByteArray &input, std::mt19937_64 &random) {
  static const QByteArray interesting[] = {"\0",
                                           "[",
                                           "{",
                                           "\"",
                                           "\\",
                                           "\\u0000",
                                           "%1",
                                           "\n",
                                           "\xc0\xaf",
                                           "\xed\xa0\x80",
                                           "1e999",
                                           "-0",
                                           "9223372036854775808"};
  const auto below = [&](qsizetype n) {
    return static_cast<qsizetype>(random() % static_cast<std::uint64_t>(n));
  };
  const qsizetype at = below(input.size() + 1);
  switch (random() % 6) {
  case 0:
    if (!input.isEmpty()) {
      const qsizetype i = below(input.size());
      input[i] = static_cast<char>(input[i] ^ (1 << below(8)));
    }
    break;
  case 1:
    input.insert(at, static_cast<char>(random()));
    break;
  case 2:
    input.remove(at, below(16) + 1);
    break;
  case 3: {
    const QByteArray &bytes = interesting[below(std::size(interesting))];
    input.insert(at, bytes.isEmpty() ? QByteArray(1, '\0') : bytes);
    break;
  }
  case 4:
    input.insert(at, input.mid(below(input.size() + 1), below(64) + 1));
    break;
  default:
    input.insert(at, QByteArray(below(100) + 1, random() % 2 ? '[' : '{'));
    break;
  }
  input.truncate(kMaxInputBytes);
}

} // namespace

int main(int argc, char *argv[]) {
  if (argc < 3) {
    std::fputs("usage: mutation_driver SECONDS SEED_DIR [REPLAY_FILE]\n", stderr);
    return 2;
  }
  if (argc == 4) {
    run(readFile(QString::fromLocal8Bit(argv[3])));
    return 0;
  }
  const auto seconds = std::chrono::seconds(std::atoi(argv[1]));
  const QDir seedDir(QString::fromLocal8Bit(argv[2]));
  std::vector<QByteArray> seeds{QByteArray()};
  for (const QString &name : seedDir.entryList(QDir::Files)) {
    seeds.push_back(readFile(seedDir.filePath(name)));
  }

  std::mt19937_64 random(std::random_device{}());
  const auto end = std::chrono::steady_clock::now() + seconds;
  long runs = 0;
  while (std::chrono::steady_clock::now() < end) {
    QByteArray input = seeds[random() % seeds.size()];
    for (int changes = static_cast<int>(random() % 8) + 1; changes > 0; --changes) {
      mutate(input, random);
    }
    QFile crash(QStringLiteral("crash-input"));
    if (crash.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      crash.write(input);
    }
    crash.close();
    run(input);
    ++runs;
  }
  QFile::remove(QStringLiteral("crash-input"));
  std::printf("%ld inputs in %lld s, no finding\n", runs, static_cast<long long>(seconds.count()));
  return 0;
}
