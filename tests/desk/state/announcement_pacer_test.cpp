// A burst of new tickets must not bury the desktop, and must not make it flicker: more than three
// within ten seconds are announced by one summary that counts them all, shown once the burst has
// gathered and replaced seldom however fast tickets come, while what was announced alone stays.
#include "desk/state/announcement_pacer.h"

#include "fake_clock.h"

#include <QTest>

using namespace norvale;
using namespace std::chrono_literals;
using Duration = Clock::Duration;

namespace {

// What the desktop is asked to show for a run of tickets.
struct Announced {
  int alone = 0;
  // When each summary was shown, and its count.
  std::vector<std::pair<Duration, int>> summaries;
  int calls() const { return alone + static_cast<int>(summaries.size()); }
};

// `tickets` tickets `spacing` apart, then ten quiet minutes.
Announced announce(const std::shared_ptr<test::FakeClock> &clock, int tickets, Duration spacing) {
  Announced announced;
  AnnouncementPacer pacer(clock, [&](int count) { announced.summaries.emplace_back(clock->now(), count); });
  for (int i = 0; i < tickets; ++i) {
    if (i > 0) {
      clock->advance(spacing);
    }
    announced.alone += pacer.next() ? 1 : 0;
  }
  clock->advance(10min);
  return announced;
}

} // namespace

class AnnouncementPacerTest : public QObject {
  Q_OBJECT

  std::shared_ptr<test::FakeClock> clock_;
  std::vector<std::pair<Duration, int>> summaries_;

  AnnouncementPacer makePacer() {
    return AnnouncementPacer(clock_, [this](int count) { summaries_.emplace_back(clock_->now(), count); });
  }

private Q_SLOTS:
  void init() {
    clock_ = std::make_shared<test::FakeClock>();
    summaries_.clear();
  }

  void pacing_data() {
    QTest::addColumn<int>("tickets");
    QTest::addColumn<qint64>("spacing"); // microseconds
    QTest::addColumn<int>("alone");
    QTest::addColumn<int>("maxCalls");
    QTest::newRow("three within a second") << 3 << qint64(400000) << 3 << 3;
    QTest::newRow("eight, 3.4 s apart") << 8 << qint64(3400000) << 8 << 8;
    QTest::newRow("five within 0.2 s") << 5 << qint64(50000) << 3 << 4;
    QTest::newRow("five within a second") << 5 << qint64(240000) << 3 << 4;
    QTest::newRow("1 000 at 1 000/s") << 1000 << qint64(1000) << 3 << 12;
    QTest::newRow("1 000 at 300/s") << 1000 << qint64(3333) << 3 << 12;
    QTest::newRow("1 000 at 100/s") << 1000 << qint64(10000) << 3 << 12;
    QTest::newRow("1 000 at 20/s") << 1000 << qint64(50000) << 3 << 12;
    QTest::newRow("1 000 at 2/s") << 1000 << qint64(500000) << 3 << 12;
    QTest::newRow("1 000 at 1/s") << 1000 << qint64(1000000) << 3 << 14;
    QTest::newRow("1 000 at 0.5/s") << 1000 << qint64(2000000) << 3 << 18;
  }

  void pacing() {
    QFETCH(int, tickets);
    QFETCH(qint64, spacing);
    QFETCH(int, alone);
    QFETCH(int, maxCalls);
    const Announced announced = announce(clock_, tickets, Duration(spacing));
    qInfo("%d notification calls", announced.calls());
    QCOMPARE(announced.alone, alone);
    QVERIFY2(announced.calls() <= maxCalls, qPrintable(QString::number(announced.calls())));
    if (alone == tickets) {
      QVERIFY(announced.summaries.empty());
      return;
    }
    // Shown once the burst (from the fourth ticket on) has gathered, never sooner.
    QCOMPARE(announced.summaries.front().first, Duration(spacing * 3) + AnnouncementPacer::kGather);
    for (size_t i = 1; i < announced.summaries.size(); ++i) {
      QVERIFY(announced.summaries[i].first - announced.summaries[i - 1].first >=
              AnnouncementPacer::kSummaryInterval);
      QVERIFY(announced.summaries[i].second > announced.summaries[i - 1].second);
    }
    // The last one counts every ticket, and comes at the latest when the burst is over.
    QCOMPARE(announced.summaries.back().second, tickets);
    const Duration lastTicket(spacing * (tickets - 1));
    QVERIFY(announced.summaries.back().first - lastTicket <= AnnouncementPacer::kWindow);
  }

  // The window is ten seconds: a ticket exactly ten seconds older no longer counts.
  void theWindowEndsAfterTenSeconds() {
    AnnouncementPacer pacer = makePacer();
    QVERIFY(pacer.next());
    clock_->advance(1s);
    QVERIFY(pacer.next());
    QVERIFY(pacer.next());
    clock_->advance(9s);
    QVERIFY(pacer.next());
    clock_->advance(999ms);
    QVERIFY(!pacer.next());
    clock_->advance(AnnouncementPacer::kGather);
    QCOMPARE(summaries_.size(), size_t(1));
    QCOMPARE(summaries_.front().second, 4); // the window's three and the one beyond them
  }

  // Tickets that come after a pause in a burst are gathered again before the count goes up, and
  // once the burst is over and shown, the next ticket is announced alone.
  void aBurstPausesAndEnds() {
    AnnouncementPacer pacer = makePacer();
    for (int i = 0; i < 5; ++i) {
      pacer.next();
    }
    clock_->advance(5s);
    QCOMPARE(summaries_.size(), size_t(1));
    QVERIFY(!pacer.next()); // the window still holds the five
    clock_->advance(500ms);
    QVERIFY(!pacer.next());
    clock_->advance(499ms); // gathered a second from the first after the pause
    QCOMPARE(summaries_.size(), size_t(1));
    clock_->advance(1ms);
    QCOMPARE(summaries_.size(), size_t(2));
    QCOMPARE(summaries_.back(), std::make_pair(Duration(6s), 7));

    clock_->advance(10s);
    QVERIFY(pacer.next());
    QVERIFY(pacer.next());
    QVERIFY(pacer.next());
    clock_->advance(10min);
    QCOMPARE(summaries_.size(), size_t(2));
  }

  // A burst at its end still has its count shown, even when the next ticket would be alone by the
  // window: the summary counts that one too rather than two calls following each other.
  void theLastCountOfABurstIsNeverLost() {
    AnnouncementPacer pacer = makePacer();
    for (int i = 0; i < 4; ++i) {
      pacer.next();
    }
    clock_->advance(9900ms);
    QVERIFY(!pacer.next()); // shown at 1 s; this one waits for the next show
    clock_->advance(200ms);
    QVERIFY(!pacer.next()); // three of the window are ten seconds old, but a count waits
    clock_->advance(10min);
    QCOMPARE(summaries_.size(), size_t(2));
    QCOMPARE(summaries_.back().second, 6);
  }

  // What a session left waiting is no news in the next one.
  void resetForgetsTheBurst() {
    AnnouncementPacer pacer = makePacer();
    for (int i = 0; i < 5; ++i) {
      pacer.next();
    }
    pacer.reset();
    clock_->advance(10min);
    QVERIFY(summaries_.empty());
    QVERIFY(pacer.next());
  }
};

QTEST_GUILESS_MAIN(AnnouncementPacerTest)
#include "announcement_pacer_test.moc"
