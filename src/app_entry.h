#pragma once

#include <QtGlobal>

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

} // namespace norvale
