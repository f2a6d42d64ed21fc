// Text from a manifest or a server reaches the screen and the terminal through displayText: these
// cases show that nobody who writes such text can break a line, steer a terminal or flood a label.

#include "update/display_text.h"

#include <QtTest>

using namespace norvale;

class DisplayTextTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void makesTextSafe_data();
  void makesTextSafe();
};

void DisplayTextTest::makesTextSafe_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("shown");
  const QString replaced(QChar(0xFFFD));
  const QString ellipsis(QChar(0x2026));
  const QString emoji = QString::fromUtf8("\xF0\x9F\x94\x91"); // one code point, two UTF-16 units

  QTest::newRow("plain text stays") << QStringLiteral("apps-1 1.%1 <b>v2</b>")
                                    << QStringLiteral("apps-1 1.%1 <b>v2</b>");
  QTest::newRow("line breaks and tabs")
      << QStringLiteral("a\nb\rc\td") << "a" + replaced + "b" + replaced + "c" + replaced + "d";
  QTest::newRow("terminal escape") << QStringLiteral("\x1b[2J\x1b]0;x\x07")
                                   << replaced + "[2J" + replaced + "]0;x" + replaced;
  QTest::newRow("NUL, DEL and a C1 control") << QString::fromUtf16(u"a\u0000b\u007fc\u009bd", 7)
                                             << "a" + replaced + "b" + replaced + "c" + replaced + "d";
  QTest::newRow("line and paragraph separators")
      << QString::fromUtf16(u"a\u2028b\u2029c") << "a" + replaced + "b" + replaced + "c";
  QTest::newRow("reading direction turned") << QString::fromUtf16(u"key\u202Eexe.txt\u2066x\u2069")
                                            << "key" + replaced + "exe.txt" + replaced + "x" + replaced;
  QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + "x" << replaced + "x";
  QTest::newRow("64 characters stay whole") << QString(64, 'k') << QString(64, 'k');
  QTest::newRow("65 characters end in an ellipsis") << QString(65, 'k') << QString(63, 'k') + ellipsis;
  QTest::newRow("a pair is never split")
      << QString(62, 'k') + emoji + emoji + "k" << QString(62, 'k') + emoji + ellipsis;
  QTest::newRow("characters, not UTF-16 units, are counted") << emoji.repeated(64) << emoji.repeated(64);
}

void DisplayTextTest::makesTextSafe() {
  QFETCH(QString, text);
  QFETCH(QString, shown);
  QCOMPARE(displayText(text), shown);
  // Cutting is the only difference between the two.
  if (!shown.endsWith(QChar(0x2026))) {
    QCOMPARE(withoutControlCharacters(text), shown);
  }
}

QTEST_GUILESS_MAIN(DisplayTextTest)
#include "display_text_test.moc"
