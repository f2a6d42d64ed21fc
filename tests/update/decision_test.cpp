// The update decision is the judgement the blocking screen rests on: every row of its table, and
// the order in which the reasons win.

#include "update/app_identity.h"
#include "update/decision.h"

#include <QtTest>

using namespace norvale;

// QTest::addColumn and QFETCH pass these types through Qt's meta-type system. The macro
// specialises a Qt template, so it stands at global scope and ahead of the first use.
Q_DECLARE_METATYPE(std::optional<AppEntry>)
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(UpdateNeed)

namespace {

// Builds a manifest entry from the parts the decision turns on; by default it has no minimum and
// no withdrawals, so a row spells out only what it varies. The version text follows the build:
// entry(12) is version 1.12.0, build 12.
AppEntry entry(qint64 latest, std::optional<MinimumBuild> minimum = std::nullopt,
               std::vector<Withdrawn> withdrawn = {}) {
  AppEntry e;
  e.bundleId = QStringLiteral("com.morvel.norvale");
  e.latest = Release{QStringLiteral("1.%1.0").arg(latest),
                     latest,
                     QStringLiteral("https://u.test/n.zip"),
                     QString(64, u'a'),
                     100,
                     QString()};
  e.minimum = std::move(minimum);
  e.withdrawn = std::move(withdrawn);
  return e;
}

// Typed empties for the table's cells: QTest checks each streamed value against its column's type,
// so a bare std::nullopt would not fit.
const std::optional<AppEntry> kNoEntry;
const std::optional<qint64> kNoMinimum;
const std::optional<QString> kNoRefusal;
// Marks a row that expects no release. decides() tests for it before comparing builds, so it must
// stay a number no row uses as a build.
constexpr qint64 kNoRelease = -1;

} // namespace

// QTest pairs decides_data() with decides() by name and runs the latter once per row.
class DecisionTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initialDecisionIsNone();
  void decides_data();
  void decides();
  void runningBuildComesFromIdentity();
};

void DecisionTest::initialDecisionIsNone() {
  const UpdateDecision initial;
  QCOMPARE(initial.need, UpdateNeed::none);
  QVERIFY(initial.reason.isEmpty());
  QVERIFY(!initial.release);
}

// Each row streams three inputs, then the three expected results, in the order of the columns.
// Builds and texts are written for running build 10, which decides() checks first.
void DecisionTest::decides_data() {
  QTest::addColumn<std::optional<AppEntry>>("appEntry");
  QTest::addColumn<std::optional<qint64>>("serverMinimum");
  QTest::addColumn<std::optional<QString>>("refusal");
  QTest::addColumn<UpdateNeed>("need");
  QTest::addColumn<QString>("reason");
  QTest::addColumn<qint64>("releaseBuild");

  const QString r = QStringLiteral("Build 10 leaks tickets; update now.");
  // Both minimums lie just above the running build and so bar it. They differ only in the reason:
  // the empty one must bring out the standard wording below.
  const MinimumBuild min11{11, r};
  const MinimumBuild min11Empty{11, QString()};
  const std::optional<qint64> server11 = 11;
  const std::optional<QString> refusedX = QStringLiteral("Update to keep working.");
  const QString unsupported = QStringLiteral("This version is no longer supported (build 10, minimum 11).");
  const QString withdrawn = QStringLiteral("This version (build 10) has been withdrawn.");
  const QString serverRequires = QStringLiteral("The server requires build 11 or newer (this is build 10).");

  // The table of the decision, row by row ("any" taken both as nothing and as something).
  QTest::newRow("nothing known") << kNoEntry << kNoMinimum << kNoRefusal << UpdateNeed::none << QString()
                                 << kNoRelease;
  // An equal build is not an update: latest 10 against running 10 offers nothing.
  QTest::newRow("latest is the running build")
      << std::optional(entry(10)) << kNoMinimum << kNoRefusal << UpdateNeed::none << QString() << kNoRelease;
  QTest::newRow("newer release") << std::optional(entry(12)) << kNoMinimum << kNoRefusal
                                 << UpdateNeed::optional << QString() << qint64(12);
  QTest::newRow("minimum with reason") << std::optional(entry(12, min11)) << kNoMinimum << kNoRefusal
                                       << UpdateNeed::mandatory << r << qint64(12);
  // All three reasons apply at once. The server's 13 is even above the latest release, yet the
  // manifest's text wins and build 12 is still offered.
  QTest::newRow("minimum with reason beats server minimum and refusal")
      << std::optional(entry(12, min11)) << std::optional<qint64>(13) << refusedX << UpdateNeed::mandatory
      << r << qint64(12);
  QTest::newRow("minimum with empty reason")
      << std::optional(entry(12, min11Empty)) << kNoMinimum << kNoRefusal << UpdateNeed::mandatory
      << unsupported << qint64(12);
  QTest::newRow("minimum with empty reason, server minimum and refusal")
      << std::optional(entry(12, min11Empty)) << server11 << refusedX << UpdateNeed::mandatory << unsupported
      << qint64(12);
  // A minimum is met by equality: 10 is not below 10, so its reason must not appear either.
  QTest::newRow("minimum equal to the running build bars nothing")
      << std::optional(entry(10, MinimumBuild{10, r})) << kNoMinimum << kNoRefusal << UpdateNeed::none
      << QString() << kNoRelease;
  // Need and release are separate results: the update is mandatory, but latest is the running
  // build itself, so there is none to offer.
  QTest::newRow("running build withdrawn")
      << std::optional(entry(10, std::nullopt, {{10, QString()}})) << kNoMinimum << kNoRefusal
      << UpdateNeed::mandatory << withdrawn << kNoRelease;
  QTest::newRow("withdrawal beats server minimum and refusal")
      << std::optional(entry(10, std::nullopt, {{10, QString()}})) << server11 << refusedX
      << UpdateNeed::mandatory << withdrawn << kNoRelease;
  QTest::newRow("server minimum") << std::optional(entry(10)) << server11 << kNoRefusal
                                  << UpdateNeed::mandatory << serverRequires << kNoRelease;
  // A minimum of 9 is already met by build 10, so the refusal decides. It is present though empty,
  // which still bars the build, with standard wording; only an absent refusal counts as none.
  QTest::newRow("empty refusal") << kNoEntry << std::optional<qint64>(9) << std::optional<QString>(QString())
                                 << UpdateNeed::mandatory
                                 << QStringLiteral("The server refused this version.") << kNoRelease;

  // Precedence and the edges around it.
  QTest::newRow("manifest minimum beats withdrawal")
      << std::optional(entry(12, min11Empty, {{10, QStringLiteral("Withdrawn.")}})) << kNoMinimum
      << kNoRefusal << UpdateNeed::mandatory << unsupported << qint64(12);
  // The entry for build 9 is passed over; of the two for build 10, the earlier one supplies the
  // text.
  QTest::newRow("first matching withdrawal gives its reason")
      << std::optional(
             entry(12, std::nullopt,
                   {{9, QStringLiteral("Nine.")}, {10, QStringLiteral("Ten.")}, {10, QStringLiteral("X")}}))
      << kNoMinimum << kNoRefusal << UpdateNeed::mandatory << QStringLiteral("Ten.") << qint64(12);
  // Withdrawal goes by exact build: neither 9 below nor 11 above touches build 10, so the newer
  // release stays optional.
  QTest::newRow("other builds withdrawn bar nothing")
      << std::optional(entry(12, std::nullopt, {{9, QString()}, {11, QString()}})) << kNoMinimum << kNoRefusal
      << UpdateNeed::optional << QString() << qint64(12);
  QTest::newRow("server minimum beats refusal")
      << kNoEntry << server11 << refusedX << UpdateNeed::mandatory << serverRequires << kNoRelease;
  QTest::newRow("server minimum at the running build, then refusal")
      << std::optional(entry(12)) << std::optional<qint64>(10) << refusedX << UpdateNeed::mandatory
      << *refusedX << qint64(12);
  QTest::newRow("server minimum at the running build bars nothing")
      << std::optional(entry(12)) << std::optional<qint64>(10) << kNoRefusal << UpdateNeed::optional
      << QString() << qint64(12);
  QTest::newRow("older latest is no candidate")
      << std::optional(entry(9)) << kNoMinimum << kNoRefusal << UpdateNeed::none << QString() << kNoRelease;
}

void DecisionTest::decides() {
  QFETCH(std::optional<AppEntry>, appEntry);
  QFETCH(std::optional<qint64>, serverMinimum);
  QFETCH(std::optional<QString>, refusal);
  QFETCH(UpdateNeed, need);
  QFETCH(QString, reason);
  QFETCH(qint64, releaseBuild);

  // Ties the table to the build it was written for; with another build the test stops here instead
  // of failing row by row with misleading differences.
  QCOMPARE(AppIdentity::current().build, 10);
  const UpdateDecision decision = decide(AppIdentity::current(), appEntry, serverMinimum, refusal);
  QCOMPARE(decision.need, need);
  QCOMPARE(decision.reason, reason);
  // Must come before the block below: rows without an entry expect no release, so an unexpected
  // one fails here, before appEntry is dereferenced.
  QCOMPARE(decision.release.has_value(), releaseBuild != kNoRelease);
  if (decision.release) {
    QVERIFY(*decision.release == appEntry->latest);
    QCOMPARE(decision.release->build, releaseBuild);
  }
}

// Passes altered identities to show that the decision judges the build it is given, not the one
// AppIdentity::current() reports.
void DecisionTest::runningBuildComesFromIdentity() {
  AppIdentity newer = AppIdentity::current();
  newer.build = 12;
  // The minimum, the withdrawal and the server minimum would each bar build 10. None bars 12, and
  // latest 12 is not newer, so nothing is needed.
  const UpdateDecision current = decide(newer, entry(12, MinimumBuild{11, QString()}, {{10, QString()}}),
                                        std::optional<qint64>(11), kNoRefusal);
  QCOMPARE(current.need, UpdateNeed::none);

  newer.build = 13;
  // Numbers unlike the table's show that the message is filled in from both arguments.
  QCOMPARE(decide(newer, std::nullopt, std::optional<qint64>(14), kNoRefusal).reason,
           QStringLiteral("The server requires build 14 or newer (this is build 13)."));
}

QTEST_GUILESS_MAIN(DecisionTest)
#include "decision_test.moc"
