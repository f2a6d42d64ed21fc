#include "platform/window_activation.h"

#include <QGuiApplication>
#include <QWindow>

#include <algorithm>

#if QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#endif

namespace norvale {

namespace {

const char *const kWaylandToken = "XDG_ACTIVATION_TOKEN";
const char *const kX11StartupId = "DESKTOP_STARTUP_ID";
// Launchers make tokens of a few dozen characters; a longer one is not a token.
constexpr qsizetype kMaxTokenLength = 512;

#if QT_CONFIG(xcb)
struct FreeReply {
  void operator()(void *reply) const { std::free(reply); }
};

xcb_atom_t atomNamed(xcb_connection_t *connection, const char *name) {
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
  const std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> reply(
      xcb_intern_atom_reply(connection, cookie, nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The startup-notification specification's way: the window names the start it answers, the request
// to activate it carries the time of the user's action that started it (a window manager that
// prevents focus stealing compares that time with the user's last action elsewhere), and a "remove"
// message ends the launcher's feedback of that start.
bool activateOnX11(QWindow *window, const QByteArray &startupId) {
  auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
  if (!connection) {
    return false;
  }
  const auto id = static_cast<xcb_window_t>(window->winId());
  const std::unique_ptr<xcb_get_geometry_reply_t, FreeReply> geometry(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
  if (!geometry) {
    return false;
  }
  const xcb_window_t root = geometry->root;

  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atomNamed(connection, "_NET_STARTUP_ID"),
                      atomNamed(connection, "UTF8_STRING"), 8, static_cast<uint32_t>(startupId.size()),
                      startupId.constData());

  xcb_client_message_event_t activate;
  std::memset(&activate, 0, sizeof activate);
  activate.response_type = XCB_CLIENT_MESSAGE;
  activate.format = 32;
  activate.window = id;
  activate.type = atomNamed(connection, "_NET_ACTIVE_WINDOW");
  activate.data.data32[0] = 1; // asked by the application itself
  activate.data.data32[1] = startupIdTime(QString::fromLatin1(startupId));
  activate.data.data32[2] = XCB_NONE;
  xcb_send_event(connection, 0, root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char *>(&activate));

  // The message in pieces of 20 bytes, its terminating NUL included.
  const QByteArray remove = QByteArrayLiteral("remove: ID=") + startupId + '\0';
  const xcb_atom_t begin = atomNamed(connection, "_NET_STARTUP_INFO_BEGIN");
  const xcb_atom_t more = atomNamed(connection, "_NET_STARTUP_INFO");
  for (qsizetype at = 0; at < remove.size(); at += 20) {
    xcb_client_message_event_t piece;
    std::memset(&piece, 0, sizeof piece);
    piece.response_type = XCB_CLIENT_MESSAGE;
    piece.format = 8;
    piece.window = id;
    piece.type = at == 0 ? begin : more;
    std::memcpy(piece.data.data8, remove.constData() + at,
                static_cast<std::size_t>(qMin<qsizetype>(20, remove.size() - at)));
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                   reinterpret_cast<const char *>(&piece));
  }
  xcb_flush(connection);
  return true;
}
#endif

} // namespace

QString activationTokenOfThisStart() {
  const QString wayland = qEnvironmentVariable(kWaylandToken);
  return wayland.isEmpty() ? qEnvironmentVariable(kX11StartupId) : wayland;
}

bool isUsableActivationToken(const QString &token) {
  if (token.isEmpty() || token.size() > kMaxTokenLength) {
    return false;
  }
  return std::all_of(token.cbegin(), token.cend(), [](QChar c) {
    return c.unicode() > 0x20 && c.unicode() < 0x7f && c != QLatin1Char('"') && c != QLatin1Char('\\');
  });
}

quint32 startupIdTime(const QString &startupId) {
  const qsizetype at = startupId.lastIndexOf(QLatin1String("_TIME"));
  if (at < 0) {
    return 0;
  }
  bool ok = false;
  const quint32 time = startupId.mid(at + 5).toUInt(&ok);
  return ok ? time : 0;
}

void activateWindow(QWindow *window, const QString &activationToken) {
  if (!window) {
    return;
  }
  const QString token = isUsableActivationToken(activationToken) ? activationToken : QString();
  const QString platform = QGuiApplication::platformName();
  if (!token.isEmpty() && platform.startsWith(QLatin1String("wayland"))) {
    qputenv(kWaylandToken, token.toLatin1());
    window->requestActivate();
    // Qt takes the token when it uses it; a process started later must not inherit it either way.
    qunsetenv(kWaylandToken);
    return;
  }
#if QT_CONFIG(xcb)
  if (!token.isEmpty() && platform == QLatin1String("xcb") && activateOnX11(window, token.toLatin1())) {
    return;
  }
#endif
  window->requestActivate();
}

} // namespace norvale
