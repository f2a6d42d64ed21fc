// A burst of new tickets must not bury the desktop: more than three within ten seconds become one
// summary that counts them all and replaces those already shown alone.
#include "desk/state/announcement_pacer.h"

#include "fake_clock.h"

#include <QTest>

using namespace norvale;
using namespace std::chrono_literals;

class AnnouncementPacerTest : public QObject {
  Q_OBJECT

  std::shared_ptr<test::FakeClock> clock_ = std::make_shared<test::FakeClock>();

private Q_SLOTS:
  void init() { clock_ = std::make_shared<test::FakeClock>(); }

  void aBurstOfFiveEndsInOneSummaryOfFive() {
    AnnouncementPacer pacer(clock_);
    for (const char *tag : {"T1", "T2", "T3"}) {
      const AnnouncementPacer::Step alone = pacer.next(QString::fromLatin1(tag));
      QVERIFY(!alone.summary);
      clock_->advance(1s);
    }
    const AnnouncementPacer::Step fourth = pacer.next(QStringLiteral("T4"));
    QVERIFY(fourth.summary);
    QCOMPARE(fourth.count, 4);
    QCOMPARE(fourth.withdraw, (QStringList{"T1", "T2", "T3"}));
    const AnnouncementPacer::Step fifth = pacer.next(QStringLiteral("T5"));
    QVERIFY(fifth.summary);
    QCOMPARE(fifth.count, 5);
    QCOMPARE(fifth.withdraw, QStringList()); // already withdrawn by the first summary
  }

  void ticketsThatComeSlowlyAreEachAnnouncedAlone() {
    AnnouncementPacer pacer(clock_);
    for (int i = 0; i < 8; ++i) {
      const AnnouncementPacer::Step step = pacer.next(QString::number(i));
      QVERIFY2(!step.summary, qPrintable(QString::number(i)));
      clock_->advance(3400ms); // three of them span 6.8 s; the fourth comes 10.2 s after the first
    }
  }

  // The window is ten seconds: a ticket exactly ten seconds older no longer counts.
  void theWindowEndsAfterTenSeconds() {
    AnnouncementPacer pacer(clock_);
    pacer.next(QStringLiteral("T1"));
    clock_->advance(1s);
    pacer.next(QStringLiteral("T2"));
    pacer.next(QStringLiteral("T3"));
    clock_->advance(9s);
    const AnnouncementPacer::Step step = pacer.next(QStringLiteral("T4"));
    QVERIFY(!step.summary);
    QCOMPARE(step.count, 3);
    clock_->advance(999ms);
    QVERIFY(pacer.next(QStringLiteral("T5")).summary);
  }

  void afterABurstAQuietDeskAnnouncesAloneAgain() {
    AnnouncementPacer pacer(clock_);
    for (int i = 0; i < 6; ++i) {
      pacer.next(QString::number(i));
    }
    clock_->advance(10s);
    const AnnouncementPacer::Step step = pacer.next(QStringLiteral("later"));
    QVERIFY(!step.summary);
    QCOMPARE(step.count, 1);
  }
};

QTEST_GUILESS_MAIN(AnnouncementPacerTest)
#include "announcement_pacer_test.moc"
