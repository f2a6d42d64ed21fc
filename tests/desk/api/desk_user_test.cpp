/*
 * Checks how DeskUser::fromSession builds a user from a DeskSession message: the given fallback
 * replaces an empty name, and repeated roles are dropped while the first of each keeps its place.
 * Each row holds the message's fields and the user expected of them.
 */
#include "desk/api/desk_user.h"

#include <QTest>

using norvale::DeskUser;

// Registers the type with Qt's meta system so that a whole DeskUser can be a test column.
Q_DECLARE_METATYPE(DeskUser)

class DeskUserTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void fromSession_data() {
    QTest::addColumn<QString>("person");
    QTest::addColumn<QStringList>("roles");
    QTest::addColumn<bool>("canChange");
    QTest::addColumn<DeskUser>("expected");
    QTest::newRow("named dispatcher") << "Ada Lovelace" << QStringList{"dispatcher"} << true
                                      << DeskUser{"Ada Lovelace", {"dispatcher"}, true};
    QTest::newRow("empty person takes the fallback")
        << "" << QStringList{"viewer"} << false << DeskUser{"fallback", {"viewer"}, false};
    QTest::newRow("duplicates collapse in server order")
        << "x" << QStringList{"viewer", "dispatcher", "viewer", "dispatcher", "auditor"} << false
        << DeskUser{"x", {"viewer", "dispatcher", "auditor"}, false};
    QTest::newRow("no roles") << "x" << QStringList{} << false << DeskUser{"x", {}, false};
  }
  void fromSession() {
    QFETCH(QString, person);
    QFETCH(QStringList, roles);
    QFETCH(bool, canChange);
    QFETCH(DeskUser, expected);
    morvel::care::v1::DeskSession session;
    session.set_person(person.toStdString());
    // Added one by one, so that repeats reach fromSession in the order of the row.
    for (const QString &role : roles) {
      session.add_roles(role.toStdString());
    }
    session.set_canchange(canChange);
    QCOMPARE(DeskUser::fromSession(session, QStringLiteral("fallback")), expected);
  }
};

QTEST_GUILESS_MAIN(DeskUserTest)
#include "desk_user_test.moc"
