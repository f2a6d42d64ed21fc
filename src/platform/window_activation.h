#pragma once

#include <QString>
#include <QtGlobal>

class QWindow;

namespace norvale {

// A desktop with focus-stealing prevention raises a window that asks for the keyboard, but gives it
// the keyboard only with the desktop's leave: a token that the launcher hands to the process it
// starts, and the notification service to the app whose notification was clicked. A second start
// passes its token on to the running app, which activates its window with it.

// The token this process was started with: XDG_ACTIVATION_TOKEN (Wayland), else DESKTOP_STARTUP_ID
// (X11); empty when there is none. Read before the application object exists, since the platform
// plugin takes it for the process's first window.
QString activationTokenOfThisStart();

// Whether `token` may be handed to the desktop: a token is short printable ASCII without blanks or
// quotes; anything else came from a confused or hostile sender and is not passed on.
bool isUsableActivationToken(const QString &token);

// The time of the user's action that an X11 startup id carries ("…_TIME<time>"), 0 when none.
quint32 startupIdTime(const QString &startupId);

// Asks the desktop to give `window` (shown and raised by the caller) the keyboard, with the token
// when there is a usable one: on Wayland through xdg-activation (Qt reads the token from the
// environment of the activating call), on X11 as the activation request of the startup-notification
// specification (the window names the startup id, the request carries its time, and the launcher's
// busy cursor of that start ends). Without a token, the plain request of the window system.
void activateWindow(QWindow *window, const QString &activationToken);

} // namespace norvale
