#pragma once

#include "platform/installer_tools.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <stdexcept>

namespace norvale {

// A refused bundle signature; the text is the first line a signature tool would print.
class BundleSignatureError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The code signature of an app bundle where the system has none of its own: a file inside the
// bundle that lists every folder and file of the bundle, each file with its SHA-256 and whether
// its owner may execute it, signed with an Ed25519 key of the publisher. It is checked strictly:
// a file or folder added, missing or changed, an executable bit lost or gained, a link or any
// other special file, an unknown key or a wrong signature all refuse the bundle.
//
// The signed text has one line per entry, sorted by path: the kind ("d" folder, "f" file, "x"
// file its owner may execute), a blank, 64 lower-case hex digits of the file's SHA-256 (64 "-"
// for a folder), two blanks, the path relative to the bundle with "/" between its parts, and a
// line feed. The signature file and its folder are not listed.
//
// Schema 2. Schema 1 (files only, no modes) was never shipped and is not read.
class BundleSignature {
public:
  // Key id to the Ed25519 public key as standard base64 of its 32 bytes.
  using TrustedKeys = QMap<QString, QString>;

  // Where the signature lives, relative to the bundle.
  static constexpr const char *kSignatureFile = "Contents/_CodeSignature/bundle-signature.json";
  // The text a build holds in place of a key it does not have; it refuses every bundle.
  static constexpr const char *kPlaceholderKey = "REPLACE_WITH_BUNDLE_ED25519_PUBLIC_KEY_BASE64";
  static constexpr int kSchema = 2;
  // Larger signature files are refused unread.
  static constexpr qint64 kMaxSignatureBytes = 16 * 1024 * 1024;

  // The signed text of a bundle as it is on disk now. Fails with BundleSignatureError on a link,
  // a special file or a path that cannot be written down unambiguously.
  static QByteArray fileList(const QString &bundle);

  // The content of the signature file for a file list signed with keyId.
  static QByteArray document(const QString &keyId, const QByteArray &fileList, const QByteArray &signature);

  // Fails with BundleSignatureError unless the bundle is exactly what a trusted key signed.
  static void verify(const QString &bundle, const TrustedKeys &trustedKeys);

  // The bundle-signing key built into this app.
  static TrustedKeys builtInKeys();

  // verify() in the shape of the platform's code signature tool: exit status 0 when the bundle
  // holds, else 1 with the reason as the first line of the error output.
  static InstallerTools::SignatureCheck asTool(TrustedKeys trustedKeys);
};

} // namespace norvale
