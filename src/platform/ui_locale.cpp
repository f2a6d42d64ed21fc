#include "platform/ui_locale.h"

#include <QtGlobal>

namespace norvale {

namespace {

QLocale &chosenLocale() {
  static QLocale locale = QLocale::c();
  return locale;
}

} // namespace

QLocale uiLocale() {
  return chosenLocale();
}

void setUiLocale(const QLocale &locale) {
  chosenLocale() = locale;
}

QStringList preferredUiLanguages() {
#if defined(Q_OS_MACOS)
  return QLocale::system().uiLanguages();
#else
  QStringList languages;
  for (const QString &language : qEnvironmentVariable("LANGUAGE").split(u':', Qt::SkipEmptyParts)) {
    languages << language;
  }
  // The first of these that is set decides, as for every other program of the session.
  for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty()) {
      languages << value;
      break;
    }
  }
  return languages;
#endif
}

} // namespace norvale
