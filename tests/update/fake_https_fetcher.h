#pragma once

#include "update/https_fetcher.h"

#include <QObject>

#include <memory>
#include <optional>
#include <vector>

namespace norvale::test {

// Opens once; whoever waits on it resumes then.
class Gate : public QObject {
  Q_OBJECT
public:
  void open() { Q_EMIT opened(); }
Q_SIGNALS:
  void opened();
};

// The update store: each GET answers with the next queued answer; once they are used up, the
// last one again.
class FakeStore : public HttpsFetcher {
public:
  struct Answer {
    std::vector<QByteArray> chunks;
    std::optional<HttpFailure> failure;
    // When set, the answer waits until the gate opens.
    std::shared_ptr<Gate> gate;
  };

  void answer(Answer next) { answers.push_back(std::move(next)); }
  void answerManifest(const QByteArray &document) { answer({{document}, std::nullopt, nullptr}); }
  void fail(HttpFailure failure) { answer({{}, std::move(failure), nullptr}); }

  QCoro::Task<> get(QUrl url, HttpLimits limits, ChunkSink onChunk) override;

  std::vector<Answer> answers;
  std::vector<QUrl> urls;
  std::vector<HttpLimits> limits;

private:
  Answer lastAnswer_;
};

} // namespace norvale::test
