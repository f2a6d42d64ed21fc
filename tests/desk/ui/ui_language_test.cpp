// The app's language: which catalogue a person's settings choose, the pseudo-locale's form, the
// German catalogue complete against the source (extracted and compiled by Qt's own tools, as the
// build does), and German in use: the words, the plurals, numbers and dates as Germans write them,
// and Qt's own words. English, the source, is checked exactly by every other test of the screens.

#include "desk/state/desk_texts.h"
#include "desk/state/format.h"
#include "desk/ui/inbox/inbox_texts.h"
#include "desk/ui/presence/presence_texts.h"
#include "desk/ui/pseudo_translator.h"
#include "desk/ui/shared_texts.h"
#include "desk/ui/shell/shell_texts.h"
#include "desk/ui/ticket/ticket_texts.h"
#include "desk/ui/ui_language.h"
#include "platform/ui_locale.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace norvale;

namespace {

// The placeholders of a text (%1, %2, %n), sorted, so that source and translation can be compared.
QStringList placeholders(const QString &text) {
  static const QRegularExpression placeholder(QStringLiteral("%L?(n|\\d{1,2})"));
  QStringList found;
  for (const auto &match : placeholder.globalMatch(text))
    found << match.captured(1);
  found.sort();
  return found;
}

// Runs a tool of Qt's; its output, or a failure.
QString run(const QString &tool, const QStringList &arguments) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(tool, arguments);
  if (!process.waitForFinished(120'000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0) {
    qWarning("%s failed: %s", qPrintable(tool), process.readAll().constData());
    return {};
  }
  return QString::fromUtf8(process.readAll());
}

} // namespace

class UiLanguageTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void theFirstWantedLanguageWithACatalogueIsChosen_data() {
    QTest::addColumn<QStringList>("preferred");
    QTest::addColumn<QString>("chosen");
    const auto list = [](const char *languages) {
      return QString::fromLatin1(languages).split(u' ', Qt::SkipEmptyParts);
    };
    QTest::newRow("nothing set") << QStringList() << QString();
    QTest::newRow("German with region and encoding") << list("de_DE.UTF-8") << "de";
    QTest::newRow("German with a modifier") << list("de_AT@euro") << "de";
    QTest::newRow("German in the web's spelling") << list("de-CH") << "de";
    QTest::newRow("C") << list("C.UTF-8 de_DE.UTF-8") << QString();
    QTest::newRow("POSIX") << list("POSIX") << QString();
    QTest::newRow("English first") << list("en_GB de") << QString();
    QTest::newRow("a language without catalogue, then German") << list("fr_FR de_DE") << "de";
    QTest::newRow("only languages without catalogue") << list("fr ja_JP.UTF-8") << QString();
  }
  void theFirstWantedLanguageWithACatalogueIsChosen() {
    QFETCH(QStringList, preferred);
    QFETCH(QString, chosen);
    QCOMPARE(UiLanguage::catalogueFor(preferred, {QStringLiteral("de")}), chosen);
  }

  void theSystemsLanguageVariablesAreReadInTheirOrder() {
    qputenv("LANGUAGE", "fr:de");
    qputenv("LC_ALL", "");
    qputenv("LC_MESSAGES", "ja_JP.UTF-8");
    qputenv("LANG", "en_US.UTF-8");
    QCOMPARE(preferredUiLanguages(), QStringList({"fr", "de", "ja_JP.UTF-8"}));
    qunsetenv("LANGUAGE");
    qunsetenv("LC_MESSAGES");
    QCOMPARE(preferredUiLanguages(), QStringList({"en_US.UTF-8"}));
    qunsetenv("LANG");
    qunsetenv("LC_ALL");
  }

  void theBuildCompilesInTheGermanCatalogue() {
    QVERIFY(UiLanguage::available().contains(QStringLiteral("de")));
  }

  void thePseudoFormIsLongerAccentedAndBracketed_data() {
    QTest::addColumn<QString>("source");
    QTest::newRow("short") << QStringLiteral("Live");
    QTest::newRow("sentence") << QStringLiteral("Sign in with your staff account");
    QTest::newRow("placeholders") << QStringLiteral("Showing %1 of %2 tickets, %n new, %L1 in all");
    QTest::newRow("two lines") << QStringLiteral("Norvale\nVersion %1");
  }
  void thePseudoFormIsLongerAccentedAndBracketed() {
    QFETCH(QString, source);
    const QString pseudo = PseudoTranslator::pseudo(source);
    QVERIFY(pseudo.startsWith(u'[') && pseudo.endsWith(u']'));
    QVERIFY2(PseudoTranslator::isPseudo(pseudo), qPrintable(pseudo));
    QVERIFY(!PseudoTranslator::isPseudo(source));
    QCOMPARE(placeholders(pseudo), placeholders(source));
    QCOMPARE(pseudo.count(u'\n'), source.count(u'\n'));
    // No plain letter is left outside the placeholders.
    QString letters = pseudo;
    letters.remove(QRegularExpression(QStringLiteral("%L?(n|\\d{1,2})")));
    QVERIFY2(!letters.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(pseudo));
    // About 40 % longer, never shorter than the source plus its marks.
    QVERIFY2(pseudo.size() >= source.size() + 4, qPrintable(pseudo));
    if (source.size() >= 20)
      QVERIFY2(pseudo.size() >= source.size() * 1.35 && pseudo.size() <= source.size() * 1.5,
               qPrintable(pseudo));
  }

  void thePseudoLocaleTouchesOurTextsOnly() {
    PseudoTranslator ltr;
    QVERIFY(PseudoTranslator::isPseudo(ltr.translate("shell_texts", "Live")));
    QCOMPARE(ltr.translate("QShortcut", "Ctrl"), QString());
    // a date pattern is QDateTime's to read: the pseudo form would turn it into no date at all
    QCOMPARE(ltr.translate("desk_texts", "d MMM yyyy HH:mm", desk_texts::kPatternNote), QString());
    QCOMPARE(ltr.translate("QGuiApplication", "QT_LAYOUT_DIRECTION"), QStringLiteral("LTR"));
    PseudoTranslator rtl(Qt::RightToLeft);
    QCOMPARE(rtl.translate("QGuiApplication", "QT_LAYOUT_DIRECTION"), QStringLiteral("RTL"));
  }

  // lupdate reads the source as the build's update_translations does; lrelease then reports every
  // text without its German (a new or changed English text included) as unfinished or untranslated.
  void theGermanCatalogueTranslatesEveryTextOfTheSource() {
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString catalogue = work.filePath(QStringLiteral("norvale_de.ts"));
    QVERIFY(QFile::copy(QStringLiteral(NORVALE_DE_TS), catalogue));
    QStringList lupdate;
    for (const char *dir : {"kit", "update", "desk"})
      lupdate << QStringLiteral(NORVALE_SOURCE_DIR "/src/") + QString::fromLatin1(dir);
    lupdate << QStringLiteral("-ts") << catalogue << QStringLiteral("-no-obsolete")
            << QStringLiteral("-locations") << QStringLiteral("none");
    const QString extracted = run(QStringLiteral(NORVALE_LUPDATE), lupdate);
    QVERIFY2(extracted.contains(QStringLiteral("(0 new and")), qPrintable(extracted));

    const QString released = run(QStringLiteral(NORVALE_LRELEASE),
                                 {catalogue, QStringLiteral("-qm"), work.filePath(QStringLiteral("de.qm"))});
    static const QRegularExpression summary(
        QStringLiteral("Generated (\\d+) translation\\(s\\) \\((\\d+) finished and (\\d+) unfinished\\)"));
    const auto counts = summary.match(released);
    QVERIFY2(counts.hasMatch(), qPrintable(released));
    QVERIFY2(counts.captured(1).toInt() > 200, qPrintable(released));
    QCOMPARE(counts.captured(3), QStringLiteral("0"));
    QVERIFY2(!released.contains(QStringLiteral("untranslated")), qPrintable(released));

    // Every German text keeps the placeholders of its English one, and a plural has both forms.
    QFile file(catalogue);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString source;
    QStringList forms;
    int messages = 0;
    bool numerus = false;
    while (!xml.atEnd()) {
      xml.readNext();
      if (xml.isStartElement() && xml.name() == QLatin1String("message"))
        numerus = xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
      else if (xml.isStartElement() && xml.name() == QLatin1String("source"))
        source = xml.readElementText();
      else if (xml.isStartElement() && xml.name() == QLatin1String("translation") && !numerus &&
               xml.attributes().value(QLatin1String("type")).isEmpty())
        forms = {xml.readElementText()};
      else if (xml.isStartElement() && xml.name() == QLatin1String("numerusform"))
        forms << xml.readElementText();
      else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
        ++messages;
        forms.removeAll(QString());
        QVERIFY2(!forms.isEmpty(), qPrintable(source));
        for (const QString &form : forms)
          QVERIFY2(placeholders(form) == placeholders(source),
                   qPrintable(source + QStringLiteral(" → ") + form));
        forms.clear();
      }
    }
    QVERIFY(!xml.hasError());
    QCOMPARE(messages, counts.captured(1).toInt());
  }

  // Last: the German catalogue stays installed in this process from here on.
  void germanSpeaksWritesNumbersAndDatesTheGermanWay() {
    qputenv("NORVALE_LANG", "de");
    QCOMPARE(UiLanguage::install(), QStringLiteral("de"));
    qunsetenv("NORVALE_LANG");
    QCOMPARE(shared_texts::signOut(), QStringLiteral("Abmelden"));
    QCOMPARE(ticket_texts::routeTitle(QStringLiteral("T1")), QStringLiteral("Ticket T1 zuweisen"));
    QCOMPARE(ticket_texts::sameFault(1), QStringLiteral("gleiche Störung: 1 Netz"));
    QCOMPARE(ticket_texts::sameFault(3), QStringLiteral("gleiche Störung: 3 Netze"));
    QCOMPARE(presence_texts::newTickets(12), QStringLiteral("12 neue Tickets"));
    QCOMPARE(inbox_texts::showingCount(1000, 1250),
             QStringLiteral("1.000 von 1.250 Tickets werden angezeigt."));
    // 14 November 2023, 22:13:20 UTC, shown in the zone of the test (UTC).
    google::protobuf::Timestamp time;
    time.set_seconds(1'700'000'000);
    QCOMPARE(dateTimeText(time), QStringLiteral("14. Nov. 2023, 22:13"));
    QCOMPARE(uiLocale().language(), QLocale::German);
    // Qt's own catalogue: the names of keys in shortcuts, the words of its dialogs.
    QCOMPARE(QCoreApplication::translate("QShortcut", "Ctrl"), QStringLiteral("Strg"));
  }
};

QTEST_MAIN(UiLanguageTest)
#include "ui_language_test.moc"
