/*
 * Stops Qt's main event loop; the call itself returns normally.
 */
#include "platform/app_quit.h"

#include <QCoreApplication>

namespace norvale {

void quitApplicationNow() {
  QCoreApplication::exit(0);
}

} // namespace norvale
