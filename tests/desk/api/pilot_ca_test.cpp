// The CA bytes decide whom every channel trusts. grpc++ reads empty roots as "trust the system's
// roots", so a damaged copy of the CA must stop the app rather than quietly widen its trust.
#include "desk/api/care_channel.h"
#include "desk/api/pilot_ca.h"
#include "rpc/ca_certificates.h"
#include "task_helpers.h"

#include <QSslCertificate>
#include <QTemporaryDir>
#include <QTest>

using namespace norvale;

namespace {

// Called without a path, the loader takes its default asset; the bundle and the damaged copies
// below are derived from it.
QByteArray buildCa() {
  return test::await(loadPilotCa());
}

} // namespace

class PilotCaTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

  // The file is flushed and closed when QFile leaves scope, so the loader finds it complete. A
  // failed or short write ends the run, since a damaged-bytes row could otherwise pass for the
  // wrong reason.
  QString assetWith(const QString &name, const QByteArray &bytes) {
    QFile file(dir_.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
      qFatal("cannot write the test asset");
    }
    return file.fileName();
  }

private Q_SLOTS:
  void assetHoldsTheBuildsCertificate() {
    const QByteArray bytes = buildCa();
    const auto certificates = QSslCertificate::fromData(bytes, QSsl::Pem);
    QCOMPARE(certificates.size(), 1);
    QVERIFY(!certificates.first().isNull());
    QCOMPARE(checkCaCertificates(bytes), 1);
  }

  void everyCertificateOfABundleCounts() {
    const QByteArray one = buildCa();
    // The same certificate twice with a comment line between: the loader must return the bytes
    // unchanged and the check must count 2.
    const QByteArray bundle = one + "\n# the next authority\n" + one;
    QCOMPARE(test::await(loadPilotCa(assetWith("bundle.crt", bundle))), bundle);
    QCOMPARE(checkCaCertificates(bundle), 2);
  }

  void unusableBytesAreRefusedByLoaderAndChannel_data() {
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray ca = buildCa();
    QTest::newRow("empty") << QByteArray();
    // The length is given by hand: 25 characters up to and including the line break, then three
    // control bytes, make 28.
    QTest::newRow("garbage") << QByteArray("not a certificate at all\n\x01\x02\x03", 28);
    QTest::newRow("only blanks") << QByteArray(" \n\t\n");
    QTest::newRow("truncated certificate") << ca.left(ca.size() / 2);
    // A readable certificate must not hide the broken one behind it.
    QTest::newRow("good certificate, then a broken one") << ca + ca.left(ca.size() / 2);
  }
  void unusableBytesAreRefusedByLoaderAndChannel() {
    QFETCH(QByteArray, bytes);
    QVERIFY_THROWS_EXCEPTION(CaCertificateError, test::await(loadPilotCa(assetWith("bad.crt", bytes))));
    // The channel checks for itself, so bytes that did not come through the loader are refused
    // too.
    QVERIFY_THROWS_EXCEPTION(CaCertificateError, createCareChannel(deskEndpoint(), bytes));
  }

  void aMissingAssetIsAnError() {
    QVERIFY_THROWS_EXCEPTION(CaCertificateError, test::await(loadPilotCa(dir_.filePath("absent.crt"))));
  }
};

QTEST_GUILESS_MAIN(PilotCaTest)
#include "pilot_ca_test.moc"
