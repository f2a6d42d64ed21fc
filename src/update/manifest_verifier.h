#pragma once

#include "update/manifest.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QMap>
#include <QString>

namespace norvale {

// Turns the downloaded manifest document into a trusted Manifest, or refuses it with a
// ManifestException. The signature covers the payload's decoded bytes exactly as published; the
// payload is parsed only after the signature holds.
class ManifestVerifier {
public:
  // Key id to the Ed25519 public key as standard base64 of its 32 bytes.
  using TrustedKeys = QMap<QString, QString>;

  // The text a build holds in place of a key it does not have yet; it refuses every manifest.
  static constexpr const char *kPlaceholderKey = "REPLACE_WITH_APPS_1_ED25519_PUBLIC_KEY_BASE64";

  // The largest document taken; the updater's download stops at the same size.
  static constexpr qsizetype kMaxDocumentBytes = 1048576;

  explicit ManifestVerifier(TrustedKeys trustedKeys);

  // The key table built into this app.
  static TrustedKeys builtInKeys();

  // Keeps no state between calls.
  QCoro::Task<Manifest> verify(QByteArray text) const;
  // The same check, done at once, for callers without an event loop (the release tool).
  Manifest verifyNow(const QByteArray &text) const;

private:
  TrustedKeys trustedKeys_;
};

} // namespace norvale
