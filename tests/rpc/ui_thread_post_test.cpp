// Results reach our code through one door, postToUiThread. Without an application object there is
// no UI thread to run them: whoever waits would wait forever, so the drop must be loud.
#include "rpc/grpc_bridge.h"

#include <QTest>

#include <memory>

class UiThreadPostTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void withoutAnApplicationTheStepIsDroppedLoudly() {
    QVERIFY(QCoreApplication::instance() == nullptr);
    auto held = std::make_shared<int>(1);
    const std::weak_ptr<int> watch = held;
    bool ran = false;
    QTest::ignoreMessage(QtCriticalMsg,
                         "A result for the UI thread was dropped: there is no application object.");
    norvale::postToUiThread([held = std::move(held), &ran] { ran = true; });
    QVERIFY(!ran);
    QVERIFY(watch.expired());
  }
};

QTEST_APPLESS_MAIN(UiThreadPostTest)
#include "ui_thread_post_test.moc"
