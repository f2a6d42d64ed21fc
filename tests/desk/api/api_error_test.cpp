/*
 * Pins down how ApiError::from turns an exception pointer into a code and a text: a GrpcError
 * keeps its code and gets a readable text, an ApiError passes through, and other exceptions become
 * code 2. Slots ending in _data fill the rows that Qt Test feeds to the slot of the same name
 * without the suffix, so their column names and types must match the QFETCH lines. The last pair
 * tells a missing second factor from other refusals.
 */
#include "desk/api/api_error.h"
#include "rpc/grpc_error.h"

#include <QTest>

#include <stdexcept>

using norvale::ApiError;
using norvale::GrpcError;

class ApiErrorTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void fromGrpcError_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");
    // The gRPC status names by number, 0 to 16, so their order carries the meaning: names[14] is
    // UNAVAILABLE.
    const char *names[] = {
        "OK",        "CANCELLED",      "UNKNOWN",           "INVALID_ARGUMENT",   "DEADLINE_EXCEEDED",
        "NOT_FOUND", "ALREADY_EXISTS", "PERMISSION_DENIED", "RESOURCE_EXHAUSTED", "FAILED_PRECONDITION",
        "ABORTED",   "OUT_OF_RANGE",   "UNIMPLEMENTED",     "INTERNAL",           "UNAVAILABLE",
        "DATA_LOSS", "UNAUTHENTICATED"};
    for (int code = 0; code <= 16; ++code) {
      const QString name = QString::fromLatin1(names[code]);
      // Code 14 is the one that wraps its text; without a message the status name goes between the
      // brackets.
      const QString shown = code == 14 ? QStringLiteral("Cannot reach the server (UNAVAILABLE).") : name;
      QTest::addRow("empty message, code %d", code) << code << QString() << shown;
    }
    QTest::newRow("code beyond 16") << 17 << QString() << "UNKNOWN";
    QTest::newRow("negative code") << -1 << QString() << "UNKNOWN";
    QTest::newRow("message kept") << 10 << "Ticket changed meanwhile."
                                  << "Ticket changed meanwhile.";
    QTest::newRow("14 wraps its message") << 14 << "failed to connect to all addresses"
                                          << "Cannot reach the server (failed to connect to all addresses).";
    // A second round of QString::arg over the finished text would fill these marks.
    QTest::newRow("message with placeholders stays literal") << 14 << "%1 %2"
                                                             << "Cannot reach the server (%1 %2).";
  }
  void fromGrpcError() {
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(QString, expected);
    const ApiError error = ApiError::from(std::make_exception_ptr(GrpcError(code, message.toStdString())));
    QCOMPARE(error.code(), code);
    QCOMPARE(error.message(), expected);
    QCOMPARE(QString::fromUtf8(error.what()), expected);
  }

  void apiErrorPassesUnchanged() {
    // With code 14 the text would be wrapped once more if from() treated this like a GrpcError.
    const ApiError error = ApiError::from(std::make_exception_ptr(ApiError(14, "already shown")));
    QCOMPARE(error.code(), 14);
    QCOMPARE(error.message(), QStringLiteral("already shown"));
  }

  void otherFailuresAreCode2WithTheirText() {
    const ApiError error = ApiError::from(std::make_exception_ptr(std::runtime_error("disk on fire")));
    QCOMPARE(error.code(), 2);
    QCOMPARE(error.message(), QStringLiteral("disk on fire"));
    // An int is no std::exception and has no text to compare, so just its code is checked.
    QCOMPARE(ApiError::from(std::make_exception_ptr(42)).code(), 2);
  }

  void secondFactor_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("required");
    QTest::newRow("16, lower case") << 16 << "second factor required" << true;
    QTest::newRow("16, mixed case inside") << 16 << "Wrong SECOND Factor code" << true;
    QTest::newRow("7, same words") << 7 << "second factor required" << false;
    QTest::newRow("16, other words") << 16 << "bad password" << false;
    // Two blanks: the phrase counts only with a single one between its words.
    QTest::newRow("16, words apart") << 16 << "second  factor" << false;
    QTest::newRow("16, empty") << 16 << "" << false;
  }
  void secondFactor() {
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(bool, required);
    QCOMPARE(ApiError(code, message).isSecondFactorRequired(), required);
  }
};

QTEST_GUILESS_MAIN(ApiErrorTest)
#include "api_error_test.moc"
