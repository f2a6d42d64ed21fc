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
NORVALE_APP_EXPORT QWidget *createAppView(QWidget *window);

} // namespace norvale
