// Texts from tenants, colleagues, manifests and servers reach a screen or a terminal only through
// oneLineText / multiLineText (and shortenedText where the place is narrow): nothing in them may
// break a line of its own, steer a terminal, hide part of the text, reorder what is shown around
// it or fill the window.
#include "platform/outside_text.h"

#include <QTest>

using namespace norvale;

// Runs texts through the functions that make them showable and compares the exact strings that
// come out. Qt Test calls the slot of the same name once for each row its _data slot adds, so a
// new case is just a new row. Conversion is tried twice per row, from raw bytes and from a
// QString. Halves of surrogate pairs have their own slot because the byte column cannot carry
// them.
class OutsideTextTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // The input is bytes rather than a QString so that malformed UTF-8 can be a case too. The two
  // expected columns differ only in the "line breaks" row.
  void shownAsText_data() {
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<QString>("oneLine");
    QTest::addColumn<QString>("multiLine");
    QTest::newRow("plain") << QByteArray("Picture freezes") << "Picture freezes"
                           << "Picture freezes";
    QTest::newRow("markup and placeholders stay literal")
        << QByteArray("<b>x</b> &amp; 1.%1") << "<b>x</b> &amp; 1.%1"
        << "<b>x</b> &amp; 1.%1";
    // The explicit length keeps the NUL and the b; without it QByteArray would stop at the NUL.
    QTest::newRow("NUL made visible") << QByteArray("a\0b", 3) << u"a\u2400b"_qs << u"a\u2400b"_qs;
    // A control's visible sign is U+2400 plus its code, so 0x1B gives U+241B. DEL, 0x7F, lies
    // outside that run and has its own sign, U+2421.
    QTest::newRow("escape and DEL made visible")
        << QByteArray("\x1b[31mred\x7f") << u"\u241b[31mred\u2421"_qs << u"\u241b[31mred\u2421"_qs;
    QTest::newRow("terminal title and bell made visible")
        << QByteArray("\x1b]0;x\x07") << u"\u241b]0;x\u2407"_qs << u"\u241b]0;x\u2407"_qs;
    // C2 9B is U+009B, which terminals may take for ESC [ in one character. The literal is split
    // because a following b would be read as part of the hex escape.
    QTest::newRow("C1 control replaced") << QByteArray("a\xc2\x9b"
                                                       "b")
                                         << u"a\ufffdb"_qs << u"a\ufffdb"_qs;
    QTest::newRow("bidi override dropped") << QByteArray("invoice \xe2\x80\xae"
                                                         "fdp.exe")
                                           << "invoice fdp.exe"
                                           << "invoice fdp.exe";
    // These are U+2066, U+2069, U+200F and U+061C: invisible characters that only steer text
    // direction, so they vanish without a replacement sign.
    QTest::newRow("isolates and marks dropped")
        << QByteArray("\xe2\x81\xa6x\xe2\x81\xa9\xe2\x80\x8fy\xd8\x9c") << "xy"
        << "xy";
    // CR LF counts as one break, not two. U+0085 is a C1 control but is treated as a break here
    // instead of becoming U+FFFD.
    QTest::newRow("line breaks") << QByteArray("one\r\ntwo\rthree\nfour\xe2\x80\xa8"
                                               "five\xe2\x80\xa9six\xc2\x85seven")
                                 << "one two three four five six seven"
                                 << "one\ntwo\nthree\nfour\nfive\nsix\nseven";
    QTest::newRow("tab") << QByteArray("a\tb") << "a b"
                         << "a b";
    QTest::newRow("invalid UTF-8") << QByteArray("a\xff"
                                                 "b")
                                   << u"a\ufffdb"_qs << u"a\ufffdb"_qs;
    // Right-to-left letters stay as they are; only the invisible direction controls are dropped.
    QTest::newRow("other scripts and emoji kept")
        << QByteArray("Zürich \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xf0\x9f\x91\x8d")
        << QString::fromUtf8("Zürich \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xf0\x9f\x91\x8d")
        << QString::fromUtf8("Zürich \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xf0\x9f\x91\x8d");
  }
  void shownAsText() {
    QFETCH(QByteArray, utf8);
    QFETCH(QString, oneLine);
    QFETCH(QString, multiLine);
    // Passing the size carries the NUL row through whole.
    const std::string text(utf8.constData(), std::size_t(utf8.size()));
    QCOMPARE(oneLineText(text), oneLine);
    QCOMPARE(multiLineText(text), multiLine);
    // the decoded form takes the same road
    const QString decoded = QString::fromStdString(text);
    QCOMPARE(oneLineText(decoded), oneLine);
    QCOMPARE(multiLineText(decoded), multiLine);
  }

  // A decoded text can hold half a surrogate pair (JSON's "\ud800" decodes to one), which no byte
  // sequence can.
  void loneSurrogatesReplaced() {
    // The high half is followed by x and the low half has no high half before it, so neither forms
    // a pair and each becomes one U+FFFD.
    const QString text = QString(QChar(0xD800)) + QChar(u'x') + QChar(0xDC00);
    QCOMPARE(oneLineText(text), u"\ufffdx\ufffd"_qs);
    QCOMPARE(multiLineText(text), u"\ufffdx\ufffd"_qs);
  }

  void shortened_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxCharacters");
    QTest::addColumn<QString>("shown");
    const QString ellipsis(QChar(0x2026));
    const QString emoji = QString::fromUtf8("\xF0\x9F\x94\x91"); // one code point, two UTF-16 units
    // The rows below spell out lengths such as 64, 65 and 63, so they hold only while this
    // constant is 64.
    const int standard = int(kShortTextMaxCharacters);

    QTest::newRow("64 characters stay whole") << QString(64, 'k') << standard << QString(64, 'k');
    // The ellipsis counts towards the limit: 63 characters and the ellipsis make 64.
    QTest::newRow("65 characters end in an ellipsis")
        << QString(65, 'k') << standard << QString(63, 'k') + ellipsis;
    // This is 65 characters in 67 UTF-16 units. Cutting after 63 units would leave half of the
    // first emoji; cutting after 63 characters keeps it whole.
    QTest::newRow("a pair is never split")
        << QString(62, 'k') + emoji + emoji + "k" << standard << QString(62, 'k') + emoji + ellipsis;
    // These 64 emoji take 128 UTF-16 units and still fit.
    QTest::newRow("characters, not UTF-16 units, are counted")
        << emoji.repeated(64) << standard << emoji.repeated(64);
    QTest::newRow("a narrower place") << QStringLiteral("abcd") << 3 << "ab" + ellipsis;
    // The ellipsis appears even at a limit of 0, so the result can be one character longer than
    // the limit.
    QTest::newRow("no room but for the ellipsis") << QStringLiteral("abcd") << 0 << ellipsis;
    QTest::newRow("empty") << QString() << standard << QString();
  }
  void shortened() {
    QFETCH(QString, text);
    QFETCH(int, maxCharacters);
    QFETCH(QString, shown);
    QCOMPARE(shortenedText(text, maxCharacters), shown);
  }
};

QTEST_GUILESS_MAIN(OutsideTextTest)
#include "outside_text_test.moc"
