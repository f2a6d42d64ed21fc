/*
 * Picks the language of the UI and installs its translators. install() takes NORVALE_LANG or else
 * the user's preferred languages, has catalogueFor() match them against the compiled-in
 * catalogues, and then loads the program's texts, Qt's texts and the locale in that order. An
 * empty result means the English of the source, with no translator installed. It needs the
 * application object, which owns the translators.
 */
#include "desk/ui/ui_language.h"

#include "desk/ui/pseudo_translator.h"
#include "platform/ui_locale.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace norvale {

namespace {

const QString kCatalogues = QStringLiteral(":/norvale/i18n");
const QString kPrefix = QStringLiteral("norvale_");

// "de_DE.UTF-8@euro" and "de-DE" both name de_DE.
QString languageName(QString name) {
  // The second cut serves names with a modifier but no codeset: "ca_ES@valencia" becomes "ca_ES".
  for (const QChar cut : {u'.', u'@'}) {
    const qsizetype at = name.indexOf(cut);
    if (at >= 0) {
      name.truncate(at);
    }
  }
  return name.replace(u'-', u'_');
}

bool installCatalogue(const QString &file, const QString &folder) {
  // installTranslator() takes no ownership; the application as parent keeps the translator alive
  // while it is in use.
  auto *translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(file, folder) || !QCoreApplication::installTranslator(translator)) {
    delete translator;
    return false;
  }
  return true;
}

} // namespace

QStringList UiLanguage::available() {
  QStringList languages;
  const QStringList files = QDir(kCatalogues).entryList({kPrefix + QStringLiteral("*.qm")}, QDir::Files);
  for (const QString &file : files) {
    // "norvale_de.qm" loses its prefix and the three characters of ".qm", which leaves "de".
    languages << file.mid(kPrefix.size()).chopped(3);
  }
  return languages;
}

QString UiLanguage::catalogueFor(const QStringList &preferred, const QStringList &available) {
  for (const QString &entry : preferred) {
    const QString name = languageName(entry);
    if (name.isEmpty()) {
      continue;
    }
    const QString language = name.section(u'_', 0, 0);
    // English needs no catalogue, so it ends the search: "en_GB" before "de" gives English, not
    // German.
    if (name == QLatin1String("C") || name == QLatin1String("POSIX") || language == QLatin1String("en")) {
      return {};
    }
    // The full name goes first: "pt_BR" takes its own catalogue if there is one, else "pt", else
    // the next entry has its turn.
    if (available.contains(name)) {
      return name;
    }
    if (available.contains(language)) {
      return language;
    }
  }
  return {};
}

QString UiLanguage::install() {
  const QString forced = qEnvironmentVariable("NORVALE_LANG");
  if (forced == QLatin1String("pseudo") || forced == QLatin1String("pseudo-rtl")) {
    const Qt::LayoutDirection direction =
        forced == QLatin1String("pseudo") ? Qt::LeftToRight : Qt::RightToLeft;
    QCoreApplication::installTranslator(new PseudoTranslator(direction, QCoreApplication::instance()));
    QGuiApplication::setLayoutDirection(direction);
    return forced;
  }
  const QString chosen =
      catalogueFor(forced.isEmpty() ? preferredUiLanguages() : QStringList{forced}, available());
  // Qt's words and the locale follow only once the program's own catalogue is in, so a failed load
  // does not leave a mix of languages.
  if (chosen.isEmpty() || !installCatalogue(kPrefix + chosen, kCatalogues)) {
    return {};
  }
  // Qt's words for its own dialogs, menus and key names: compiled in where the build found them,
  // else from Qt's installation.
  const QString qtCatalogue = QStringLiteral("qtbase_") + chosen;
  if (!installCatalogue(qtCatalogue, kCatalogues)) {
    // The result is ignored on purpose: without this catalogue only Qt's own words stay
    // untranslated.
    installCatalogue(qtCatalogue, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  }
  setUiLocale(QLocale(chosen));
  return chosen;
}

} // namespace norvale
