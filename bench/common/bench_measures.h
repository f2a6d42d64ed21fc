#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <ctime>
#include <vector>

// What the benchmarks measure alike: this thread's CPU time, percentiles of a run, and the
// process's proportional set size.
namespace norvale::bench {

// CPU time of this thread in milliseconds: what a step costs even while other processes share the
// cores (wall time then also counts the waits for a core).
inline double threadCpuMillis() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The value at `p` (0 to 1) of the sorted values, by nearest rank; 0 for no values.
inline double percentile(std::vector<double> values, double p) {
  if (values.empty())
    return 0;
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(p * double(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

inline double median(std::vector<double> values) {
  return percentile(std::move(values), 0.5);
}

// The proportional set size of this process in MiB, or -1 where the kernel does not tell.
inline double pssMiB() {
  QFile file(QStringLiteral("/proc/self/smaps_rollup"));
  if (!file.open(QIODevice::ReadOnly))
    return -1;
  for (const QByteArray &line : file.readAll().split('\n')) {
    if (line.startsWith("Pss:"))
      return line.mid(4).trimmed().split(' ').value(0).toDouble() / 1024.0;
  }
  return -1;
}

} // namespace norvale::bench
