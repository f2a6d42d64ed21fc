/*
 * Feeds ServerSignals::fromMetadata hand-made metadata maps and pins which of the three optional
 * values come out. Two of the keys carry build numbers in different notations, and a refusal needs
 * a status and a message that agree. A value that does not parse leaves its optional unset. The
 * tables vary one key or one pair at a time; the last test reads all of them from one map.
 */
#include "update/server_signals.h"

#include <QTest>

using norvale::ServerSignals;

using Metadata = QMap<QString, QString>;
// addColumn and QFETCH look column types up through QMetaType, and the optional types are
// registered for that here.
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<QString>)

class ServerSignalsTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // The build is the number after the last plus, with blanks trimmed from both ends of the value:
  // "1+2+13" gives 13. Text must stand before that plus, so "+12" gives nothing although 12 would
  // parse.
  void latestBuild_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<std::optional<int>>("expected");
    QTest::newRow("version+build") << "1.1.0+12" << std::optional<int>(12);
    QTest::newRow("plus first") << "+12" << std::optional<int>();
    QTest::newRow("no build") << "1.1.0" << std::optional<int>();
    QTest::newRow("build not a number") << "1.1.0+beta" << std::optional<int>();
    QTest::newRow("last plus counts") << "1+2+13" << std::optional<int>(13);
    QTest::newRow("blanks around") << "  1.1.0+12 " << std::optional<int>(12);
    QTest::newRow("plus last") << "1.1.0+" << std::optional<int>();
    QTest::newRow("empty") << "" << std::optional<int>();
  }
  void latestBuild() {
    QFETCH(QString, value);
    QFETCH(std::optional<int>, expected);
    const ServerSignals read = ServerSignals::fromMetadata({{"x-morvel-app-latest", value}});
    QCOMPARE(read.latestBuild, expected);
    // Only the one key is in the map, so the other two values must stay unset.
    QVERIFY(!read.minimumBuild && !read.refusal);
  }

  // Here the whole trimmed value must be an integer: "1.1.0+12" gives nothing, while the same text
  // under the latest key gives 12.
  void minimumBuild_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<std::optional<int>>("expected");
    QTest::newRow("between blanks") << " 11 " << std::optional<int>(11);
    QTest::newRow("plain") << "11" << std::optional<int>(11);
    QTest::newRow("not decimal") << "eleven" << std::optional<int>();
    QTest::newRow("fraction") << "11.5" << std::optional<int>();
    QTest::newRow("version") << "1.1.0+12" << std::optional<int>();
    QTest::newRow("empty") << "" << std::optional<int>();
  }
  void minimumBuild() {
    QFETCH(QString, value);
    QFETCH(std::optional<int>, expected);
    QCOMPARE(ServerSignals::fromMetadata({{"x-morvel-app-minimum", value}}).minimumBuild, expected);
  }

  void refusal_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("message");
    QTest::addColumn<std::optional<QString>>("expected");
    // "grpc-message" reaches us decoded once already: what looks like an escape is the text itself.
    QTest::newRow("escapes are text")
        << "9"
        << "app-update-required:%20Please%20update" << std::optional<QString>("%20Please%20update");
    QTest::newRow("plain text") << "9"
                                << "app-update-required: Please update"
                                << std::optional<QString>("Please update");
    // A refusal without words is still a refusal: the optional holds an empty string, which
    // differs from the unset one that the failing rows expect.
    QTest::newRow("prefix alone") << "9"
                                  << "app-update-required:" << std::optional<QString>("");
    QTest::newRow("leading blanks") << "9"
                                    << "  app-update-required: x " << std::optional<QString>("x");
    QTest::newRow("utf-8") << "9" << QStringLiteral("app-update-required: Bitte überprüfen")
                           << std::optional<QString>(QStringLiteral("Bitte überprüfen"));
    QTest::newRow("percent sign") << "9"
                                  << "app-update-required: 100%25 sure"
                                  << std::optional<QString>("100%25 sure");
    QTest::newRow("other message") << "9"
                                   << "account not set up" << std::optional<QString>();
    QTest::newRow("prefix not at start") << "9"
                                         << "x app-update-required: y" << std::optional<QString>();
    QTest::newRow("status 14") << "14"
                               << "app-update-required: Please update" << std::optional<QString>();
    QTest::newRow("status 0") << "0"
                              << "app-update-required:" << std::optional<QString>();
    // The status is compared untrimmed, unlike the message and the build values, so " 9" does not
    // count as 9.
    QTest::newRow("status with blank") << " 9"
                                       << "app-update-required:" << std::optional<QString>();
  }
  void refusal() {
    QFETCH(QString, status);
    QFETCH(QString, message);
    QFETCH(std::optional<QString>, expected);
    QCOMPARE(ServerSignals::fromMetadata({{"grpc-status", status}, {"grpc-message", message}}).refusal,
             expected);
  }

  void refusalNeedsStatus() {
    QVERIFY(!ServerSignals::fromMetadata({{"grpc-message", "app-update-required: x"}}).refusal);
  }

  void allThreeTogether() {
    const ServerSignals read =
        ServerSignals::fromMetadata({{"x-morvel-app-latest", "1.2.0+14"},
                                     {"x-morvel-app-minimum", "11"},
                                     {"grpc-status", "9"},
                                     {"grpc-message", "app-update-required: Update now"},
                                     {"content-type", "application/grpc"}});
    // The braces give latest, minimum and refusal in that order: 14 is taken from "1.2.0+14". The
    // outer parentheses keep the commas from splitting the macro's arguments.
    QCOMPARE(read, (ServerSignals{14, 11, QStringLiteral("Update now")}));
    QVERIFY(!read.isEmpty());
    QVERIFY(ServerSignals::fromMetadata({{"content-type", "application/grpc"}}).isEmpty());
  }
};

QTEST_GUILESS_MAIN(ServerSignalsTest)
#include "server_signals_test.moc"
