#include "desk/api/pilot_ca.h"

#include <QCoro/QCoroTask>
#include <QSslCertificate>
#include <QTest>

class PilotCaTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void assetHoldsTheBuildsCertificate() {
    const QByteArray bytes = QCoro::waitFor(norvale::loadPilotCa());
    const auto certificates = QSslCertificate::fromData(bytes, QSsl::Pem);
    QCOMPARE(certificates.size(), 1);
    QVERIFY(!certificates.first().isNull());
  }
};

QTEST_GUILESS_MAIN(PilotCaTest)
#include "pilot_ca_test.moc"
