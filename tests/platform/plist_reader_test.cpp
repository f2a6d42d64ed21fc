// The installer trusts an update's bundle id and build only as this reader reports them, so a
// document that could be read two ways must not be read at all.

#include "platform/plist_reader.h"

#include <QtTest>

using namespace norvale;

namespace {

// Builds small property lists and checks that readPlistValue reports either one definite string
// for a key or nothing. This helper wraps a row's entries in the XML header and the top-level
// dict, while rows about broken or foreign documents pass their bytes unwrapped. Each row then
// goes through the same single comparison in readsOneKey.
QByteArray plist(const QByteArray &dict) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n<dict>\n" +
         dict + "</dict>\n</plist>\n";
}

} // namespace

class PlistReaderTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void readsOneKey_data() {
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value"); // null: none
    // The nested dict holds the same key with 99 and comes before the top-level 12, so a reader
    // that ignores depth would meet the wrong value first.
    const QByteArray app =
        plist("\t<key>CFBundleIdentifier</key>\n\t<string>com.morvel.norvale</string>\n"
              "\t<key>LSUIElement</key>\n\t<true/>\n"
              "\t<key>Nested</key>\n\t<dict><key>CFBundleVersion</key><string>99</string></dict>\n"
              "\t<key>CFBundleVersion</key>\n\t<string>12</string>\n");
    QTest::newRow("string") << app << "CFBundleIdentifier"
                            << "com.morvel.norvale";
    QTest::newRow("after a nested dict, the top level wins") << app << "CFBundleVersion"
                                                             << "12";
    // A boolean element has no text, so its element name serves as the value.
    QTest::newRow("boolean") << app << "LSUIElement"
                             << "true";
    QTest::newRow("container") << app << "Nested" << QString();
    QTest::newRow("missing") << app << "CFBundleExecutable" << QString();
    QTest::newRow("integer") << plist("<key>CFBundleVersion</key><integer>12</integer>") << "CFBundleVersion"
                             << "12";
    QTest::newRow("escaped text") << plist("<key>Name</key><string>a &amp; b</string>") << "Name"
                                  << "a & b";
    // Neither the first value, 12, nor the last, 11, is picked: a repeated key gives no value.
    QTest::newRow("key given twice")
        << plist("<key>CFBundleVersion</key><string>12</string><key>CFBundleVersion</key><string>11</string>")
        << "CFBundleVersion" << QString();
    // The key and the text 12 come before the mismatched end tag, so a reader that returned early
    // would report 12 from a broken document.
    QTest::newRow("not well-formed") << QByteArray("<plist><dict><key>CFBundleVersion</key><string>12</dict>")
                                     << "CFBundleVersion" << QString();
    QTest::newRow("not a plist") << QByteArray("<html><dict/></html>") << "CFBundleVersion" << QString();
    QTest::newRow("binary plist") << QByteArray("bplist00\xd1\x01\x02") << "CFBundleVersion" << QString();
    // The padding alone fills the limit, and the markup around it takes the document past it. The
    // key behind the padding is otherwise valid, so only the size rules it out.
    QTest::newRow("over the size limit") << plist("<key>Pad</key><string>" + QByteArray(kMaxPlistBytes, 'x') +
                                                  "</string><key>CFBundleVersion</key><string>12</string>")
                                         << "CFBundleVersion" << QString();
  }
  void readsOneKey() {
    QFETCH(QByteArray, document);
    QFETCH(QString, key);
    QFETCH(QString, value);
    // Only a null QString stands for no value; an empty but non-null one would expect an empty
    // string to be read.
    const std::optional<QString> expected = value.isNull() ? std::nullopt : std::optional<QString>(value);
    QCOMPARE(readPlistValue(document, key), expected);
  }
};

QTEST_GUILESS_MAIN(PlistReaderTest)
#include "plist_reader_test.moc"
