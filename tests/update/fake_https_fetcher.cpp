/*
 * Plays back queued answers: get records its request, waits at any gate, then throws or delivers
 * chunks.
 */
#include "fake_https_fetcher.h"

#include <QCoro/QCoroSignal>

namespace norvale::test {

QCoro::Task<> FakeStore::get(QUrl url, HttpLimits limits, ChunkSink onChunk) {
  urls.push_back(url);
  this->limits.push_back(limits);
  if (!answers.empty()) {
    lastAnswer_ = answers.front();
    answers.erase(answers.begin());
  }
  // Copied because another get may replace lastAnswer_ during the wait.
  const Answer current = lastAnswer_;
  if (current.gate) {
    co_await qCoro(current.gate.get(), &Gate::opened);
  }
  if (current.failure) {
    throw *current.failure;
  }
  for (const QByteArray &chunk : current.chunks) {
    onChunk(chunk);
  }
}

} // namespace norvale::test
