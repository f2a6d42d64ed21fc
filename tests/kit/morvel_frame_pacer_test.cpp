// A burst of changes costs one refresh a frame: the pacer runs the first request of a quiet spell on
// the next turn of the event loop, folds every request that follows into one run at the frame's end,
// and runs nothing once it is gone.
#include "kit/morvel_frame_pacer.h"

#include "fake_clock.h"

#include <QTest>

using namespace norvale;
using namespace std::chrono_literals;
using norvale::test::FakeClock;

class MorvelFramePacerTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void aBurstRunsOncePerFrame() {
    auto clock = std::make_shared<FakeClock>();
    int runs = 0;
    MorvelFramePacer pacer(clock, [&runs] { ++runs; });

    // the first request after a quiet spell runs on the next turn, not inside request()
    pacer.request();
    QCOMPARE(runs, 0);
    QVERIFY(pacer.pending());
    clock->advance(0us);
    QCOMPARE(runs, 1);

    // a hundred requests within the next frame make one run, at the frame's end
    for (int i = 0; i < 100; ++i) {
      clock->advance(100us);
      pacer.request();
    }
    QCOMPARE(runs, 1);
    QCOMPARE(clock->nextTimerIn(), std::optional<Clock::Duration>(MorvelFramePacer::kFrame - 10ms));
    clock->advance(MorvelFramePacer::kFrame);
    QCOMPARE(runs, 2);
    QVERIFY(!pacer.pending());

    // after a quiet frame a request runs at once again
    clock->advance(1s);
    pacer.request();
    clock->advance(0us);
    QCOMPARE(runs, 3);
  }

  void whatThePersonDidDoesNotWaitForTheFrame() {
    auto clock = std::make_shared<FakeClock>();
    int runs = 0;
    MorvelFramePacer pacer(clock, [&runs] { ++runs; });
    pacer.request();
    clock->advance(0us);
    clock->advance(1ms);
    // a push waits for the frame's end; a key pressed meanwhile takes it along on the next turn
    pacer.request();
    pacer.requestNow();
    pacer.request();
    clock->advance(0us);
    QCOMPARE(runs, 2);
    clock->advance(1s);
    QCOMPARE(runs, 2);
  }

  void aStreamThatGoesOnMovesTheViewAFewTimesASecond() {
    auto clock = std::make_shared<FakeClock>();
    int runs = 0;
    MorvelFramePacer pacer(clock, [&runs] { ++runs; });
    // twenty pushes a second for two seconds: the first runs follow each push, then the stream waits
    // a stream's frame after each run
    for (int push = 0; push < 40; ++push) {
      pacer.request();
      clock->advance(50ms);
    }
    // at 0, 50 and 100 ms, then every 250 ms: 350 … 1850, and one waiting for 2100
    QCOMPARE(runs, MorvelFramePacer::kStreamRuns + 7);
    QVERIFY(pacer.pending());
    // what the person does is not held back by the stream
    pacer.requestNow();
    clock->advance(0us);
    QCOMPARE(runs, MorvelFramePacer::kStreamRuns + 8);
    // a run that comes a little late (a busy loop, a slow timer) still belongs to the stream: the
    // push that follows it waits too
    clock->advance(300ms);
    pacer.request();
    clock->advance(0us);
    QCOMPARE(runs, MorvelFramePacer::kStreamRuns + 9);
    clock->advance(50ms);
    pacer.request();
    clock->advance(100ms);
    QCOMPARE(runs, MorvelFramePacer::kStreamRuns + 9);
    clock->advance(MorvelFramePacer::kStreamFrame);
    QCOMPARE(runs, MorvelFramePacer::kStreamRuns + 10);
    // once the stream has paused a push shows on the next turn again
    clock->advance(1s);
    pacer.request();
    clock->advance(0us);
    QCOMPARE(runs, MorvelFramePacer::kStreamRuns + 11);
  }

  void flushRunsWhatIsPendingAndOnlyThat() {
    auto clock = std::make_shared<FakeClock>();
    int runs = 0;
    MorvelFramePacer pacer(clock, [&runs] { ++runs; });
    pacer.flush();
    QCOMPARE(runs, 0);
    pacer.request();
    pacer.flush();
    QCOMPARE(runs, 1);
    clock->advance(1s);
    QCOMPARE(runs, 1);
  }

  void nothingRunsOnceThePacerIsGone() {
    auto clock = std::make_shared<FakeClock>();
    int runs = 0;
    {
      MorvelFramePacer pacer(clock, [&runs] { ++runs; });
      pacer.request();
    }
    clock->advance(1s);
    QCOMPARE(runs, 0);
    QCOMPARE(clock->pendingTimers(), 0);
  }
};

QTEST_GUILESS_MAIN(MorvelFramePacerTest)
#include "morvel_frame_pacer_test.moc"
