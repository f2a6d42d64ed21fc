#pragma once

#include "bundle_signing.h"
#include "signing_key.h"
#include "test_files.h"
#include "update/bundle_signature.h"
#include "update/swap_journal.h"

#include <QByteArray>
#include <QString>

namespace norvale::test {

// Small app bundles of builds 10 and 11 for the swap tests, sealed with a bundle signature as a
// release is, so that recovery's check tells a whole bundle from one a kill or a power cut left
// damaged. Each executable is a script that prints its build, so a test can start the app.
class TestBundles {
public:
  static QByteArray plist(int build) {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                          "\t<key>CFBundleExecutable</key>\n\t<string>Norvale</string>\n"
                          "\t<key>CFBundleShortVersionString</key>\n\t<string>1.0.0</string>\n"
                          "\t<key>CFBundleVersion</key>\n\t<string>%1</string>\n</dict>\n</plist>\n")
        .arg(build)
        .toUtf8();
  }
  static QByteArray executable(int build) {
    return "#!/bin/sh\necho build " + QByteArray::number(build) + "\n";
  }
  static QByteArray strings(int build) { return "strings of " + QByteArray::number(build); }

  void make(const QString &bundle, int build) const {
    writeFile(bundle + QStringLiteral("/Contents/Info.plist"), plist(build));
    writeFile(bundle + QStringLiteral("/Contents/MacOS/Norvale"), executable(build), true);
    writeFile(bundle + QStringLiteral("/Contents/Resources/strings"), strings(build));
    release::signBundle(bundle, key_, QStringLiteral("bundle-1"));
  }

  // The build of the bundle at path, 0 when no whole bundle of 10 or 11 is there.
  static int buildAt(const QString &bundle) {
    const QByteArray run = readFile(bundle + QStringLiteral("/Contents/MacOS/Norvale"));
    const QByteArray info = readFile(bundle + QStringLiteral("/Contents/Info.plist"));
    const QByteArray text = readFile(bundle + QStringLiteral("/Contents/Resources/strings"));
    for (const int build : {10, 11}) {
      if (run == executable(build) && info == plist(build) && text == strings(build)) {
        return build;
      }
    }
    return 0;
  }

  BundleSignature::TrustedKeys keys() const {
    return {{QStringLiteral("bundle-1"), QString::fromLatin1(key_.publicKey().toBase64())}};
  }
  SwapJournal::BundleCheck check() const { return SwapJournal::signatureCheck(keys()); }

private:
  release::SigningKey key_ = release::SigningKey::generate();
};

} // namespace norvale::test
