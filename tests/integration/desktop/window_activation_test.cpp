// The app's window asks the X11 desktop for the keyboard with the startup id its activation came with
// (a second start's, handed over): the window names the start, the activation request carries the
// time of the user's action from the id (a window manager that prevents focus stealing compares it
// with the user's last action elsewhere), and the launcher hears that the start is over. Xvfb has no
// window manager, so the test plays one: it takes the requests sent to the root window. Run under
// xvfb-run with the xcb platform.
#include "platform/window_activation.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

using namespace norvale;

namespace {

struct FreeReply {
  void operator()(void *reply) const { std::free(reply); }
};

// What the desktop was sent about one activation.
struct Sent {
  std::optional<xcb_client_message_event_t> activation;
  QByteArray startupMessage;
};

// The test's own connection to the X server, holding the window manager's place on the root window.
class FakeWindowManager {
public:
  FakeWindowManager() : connection_(xcb_connect(nullptr, nullptr)) {}
  ~FakeWindowManager() { xcb_disconnect(connection_); }

  bool start() {
    if (xcb_connection_has_error(connection_)) {
      return false;
    }
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_PROPERTY_CHANGE;
    const std::unique_ptr<xcb_generic_error_t, FreeReply> error(xcb_request_check(
        connection_, xcb_change_window_attributes_checked(connection_, root_, XCB_CW_EVENT_MASK, &mask)));
    return !error;
  }

  xcb_atom_t atom(const char *name) {
    const std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> reply(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  }

  // Everything sent to the root window until `patienceMs` has passed with nothing more.
  Sent receive(int patienceMs) {
    Sent sent;
    const xcb_atom_t active = atom("_NET_ACTIVE_WINDOW");
    const xcb_atom_t begin = atom("_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom("_NET_STARTUP_INFO");
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < patienceMs) {
      const std::unique_ptr<xcb_generic_event_t, FreeReply> event(xcb_poll_for_event(connection_));
      if (!event) {
        QTest::qWait(5);
        continue;
      }
      quiet.restart();
      if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) {
        continue;
      }
      const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event.get());
      if (message->type == active) {
        sent.activation = *message;
      } else if (message->type == begin || message->type == more) {
        if (message->type == begin) {
          sent.startupMessage.clear();
        }
        sent.startupMessage.append(reinterpret_cast<const char *>(message->data.data8), 20);
      }
    }
    // The message ends at its NUL; the rest of the last piece is padding.
    sent.startupMessage.truncate(sent.startupMessage.indexOf('\0') < 0 ? sent.startupMessage.size()
                                                                       : sent.startupMessage.indexOf('\0'));
    return sent;
  }

  QByteArray startupIdOf(xcb_window_t window) {
    const std::unique_ptr<xcb_get_property_reply_t, FreeReply> reply(xcb_get_property_reply(
        connection_,
        xcb_get_property(connection_, 0, window, atom("_NET_STARTUP_ID"), XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
        nullptr));
    if (!reply) {
      return {};
    }
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
  }

private:
  xcb_connection_t *connection_;
  xcb_window_t root_ = XCB_NONE;
};

} // namespace

class WindowActivationTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
      QFAIL("run this test under xvfb-run with QT_QPA_PLATFORM=xcb");
    }
  }

  void theRequestCarriesTheStartupId_data() {
    QTest::addColumn<QString>("token");
    // The time the request carries; none: no request of ours at all (the window system's own).
    QTest::addColumn<std::optional<quint32>>("time");
    QTest::newRow("a launcher's id") << QStringLiteral("launcher-7_TIME4242") << std::optional<quint32>(4242);
    QTest::newRow("an id without a time") << QStringLiteral("launcher-8") << std::optional<quint32>(0);
    QTest::newRow("no token") << QString() << std::optional<quint32>();
    QTest::newRow("not a token") << QStringLiteral("remove: ID=x") << std::optional<quint32>();
    QTest::newRow("far too long") << QString(600, QLatin1Char('x')) << std::optional<quint32>();
  }
  void theRequestCarriesTheStartupId() {
    QFETCH(QString, token);
    QFETCH(std::optional<quint32>, time);
    QWindow window;
    window.resize(320, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    FakeWindowManager manager;
    QVERIFY2(manager.start(), "another client holds the root window");
    activateWindow(&window, token);
    const Sent sent = manager.receive(300);

    const auto id = static_cast<xcb_window_t>(window.winId());
    if (!time) {
      QVERIFY(!sent.activation.has_value());
      QVERIFY(sent.startupMessage.isEmpty());
      QVERIFY(manager.startupIdOf(id).isEmpty());
      return;
    }
    QVERIFY(sent.activation.has_value());
    QCOMPARE(sent.activation->window, id);
    QCOMPARE(sent.activation->format, uint8_t(32));
    QCOMPARE(sent.activation->data.data32[0], 1u); // the application's own request
    QCOMPARE(sent.activation->data.data32[1], *time);
    QCOMPARE(manager.startupIdOf(id), token.toLatin1());
    QCOMPARE(sent.startupMessage, QByteArrayLiteral("remove: ID=") + token.toLatin1());
  }

  void readingTheTimeOfAStartupId_data() {
    QTest::addColumn<QString>("startupId");
    QTest::addColumn<quint32>("time");
    QTest::newRow("plain") << QStringLiteral("host;1;2_TIME123") << 123u;
    QTest::newRow("last mark wins") << QStringLiteral("a_TIME1_TIME77") << 77u;
    QTest::newRow("none") << QStringLiteral("launcher-8") << 0u;
    QTest::newRow("not a number") << QStringLiteral("a_TIMEx") << 0u;
    QTest::newRow("beyond 32 bits") << QStringLiteral("a_TIME4294967296") << 0u;
  }
  void readingTheTimeOfAStartupId() {
    QFETCH(QString, startupId);
    QFETCH(quint32, time);
    QCOMPARE(startupIdTime(startupId), time);
  }
};

QTEST_MAIN(WindowActivationTest)
#include "window_activation_test.moc"
