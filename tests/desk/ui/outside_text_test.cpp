// Texts from tenants and colleagues reach the screen only through oneLineText / multiLineText:
// nothing in them may hide part of the text or reorder what is shown around it.
#include "desk/ui/outside_text.h"

#include <QTest>

using namespace norvale;

// Runs a table of raw UTF-8 inputs through both text functions and compares the results exactly.
// Qt Test calls shownAsText_data first, then shownAsText once per row, which fetches the columns
// by name. The one-line and multi-line expectations differ only in the row with line breaks.
class OutsideTextTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void shownAsText_data() {
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<QString>("oneLine");
    QTest::addColumn<QString>("multiLine");
    QTest::newRow("plain") << QByteArray("Picture freezes") << "Picture freezes"
                           << "Picture freezes";
    QTest::newRow("markup stays literal") << QByteArray("<b>x</b> &amp;") << "<b>x</b> &amp;"
                                          << "<b>x</b> &amp;";
    // The explicit length 3 keeps the bytes after the NUL; without it QByteArray would stop at
    // "a".
    QTest::newRow("NUL made visible") << QByteArray("a\0b", 3) << u"a\u2400b"_qs << u"a\u2400b"_qs;
    // ESC 0x1b becomes its picture at 0x2400 + 0x1b = U+241B, but DEL 0x7f has its own at U+2421.
    QTest::newRow("escape and DEL made visible")
        << QByteArray("\x1b[31mred\x7f") << u"\u241b[31mred\u2421"_qs << u"\u241b[31mred\u2421"_qs;
    // The bytes c2 9b are valid UTF-8 for U+009B. The literal is split because "b" is a hex digit
    // and would extend the escape.
    QTest::newRow("C1 control replaced") << QByteArray("a\xc2\x9b"
                                                       "b")
                                         << u"a\ufffdb"_qs << u"a\ufffdb"_qs;
    QTest::newRow("bidi override dropped") << QByteArray("invoice \xe2\x80\xae"
                                                         "fdp.exe")
                                           << "invoice fdp.exe"
                                           << "invoice fdp.exe";
    QTest::newRow("isolates and marks dropped")
        << QByteArray("\xe2\x81\xa6x\xe2\x81\xa9\xe2\x80\x8fy") << "xy"
        << "xy";
    // CR LF counts as one break, so four breaks give four spaces or four newlines; U+2028 counts
    // too.
    QTest::newRow("line breaks") << QByteArray("one\r\ntwo\rthree\nfour\xe2\x80\xa8"
                                               "five")
                                 << "one two three four five"
                                 << "one\ntwo\nthree\nfour\nfive";
    QTest::newRow("tab") << QByteArray("a\tb") << "a b"
                         << "a b";
    QTest::newRow("invalid UTF-8") << QByteArray("a\xff"
                                                 "b")
                                   << u"a\ufffdb"_qs << u"a\ufffdb"_qs;
    QTest::newRow("other scripts and emoji kept")
        << QByteArray("Zürich \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xf0\x9f\x91\x8d")
        << QString::fromUtf8("Zürich \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xf0\x9f\x91\x8d")
        << QString::fromUtf8("Zürich \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xf0\x9f\x91\x8d");
  }
  void shownAsText() {
    QFETCH(QByteArray, utf8);
    QFETCH(QString, oneLine);
    QFETCH(QString, multiLine);
    // Passing the size carries an embedded NUL into the std::string.
    const std::string text(utf8.constData(), std::size_t(utf8.size()));
    QCOMPARE(oneLineText(text), oneLine);
    QCOMPARE(multiLineText(text), multiLine);
    // the decoded form takes the same road
    QCOMPARE(oneLineText(QString::fromStdString(text)), oneLine);
  }
};

QTEST_MAIN(OutsideTextTest)
#include "outside_text_test.moc"
