#pragma once

#include <QtGlobal>

#include <QString>

#include <optional>

class QWidget;

#if defined(NORVALE_APP_LIBRARY)
#define NORVALE_APP_EXPORT Q_DECL_EXPORT
#else
#define NORVALE_APP_EXPORT Q_DECL_IMPORT
#endif

namespace norvale {

// The App library's entry point: creates the long-lived objects of the process and returns the
// root view that fills the main window. The caller owns the window; the view is parented to it.
// The root view starts restoring the saved session at once, so the secure store must be registered
// before this is called.
NORVALE_APP_EXPORT QWidget *createAppView(QWidget *window);

// Makes the platform's secure storage (the OS keychain) the one the App library keeps the saved
// session in. Until this is called the library keeps no session across launches.
NORVALE_APP_EXPORT void registerSecureStore();

// Lets the calls of sessions closed at quit end before the process does (at most a second), so
// that nothing is left waiting for an answer when the application object goes.
NORVALE_APP_EXPORT void finishPendingCalls();

// When an update is swapping the app bundle this process was started from (startedAs, the path of
// its executable as the launcher gave it), waits until the swap is over and gives the path of the
// executable now in place, to be started instead: the files of the build being replaced move
// away under a start that went on. None when no swap concerns this start. Call it once this start
// holds the app's name: the updater writes its journal before the app it replaces lets the name
// go, so no swap can begin unseen after that.
NORVALE_APP_EXPORT std::optional<QString> executableAfterSwap(const QString &startedAs);

} // namespace norvale
