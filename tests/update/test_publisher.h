#pragma once

#include "signing_key.h"
#include "update/manifest_verifier.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>
#include <optional>

namespace norvale::test {

// Publishes update manifests the way the release tool does: a payload signed with a fresh key
// that the tests hand to the app as its trusted key.
class TestPublisher {
public:
  TestPublisher();

  ManifestVerifier::TrustedKeys trustedKeys() const;
  // The signed manifest document of a payload with this seq and this app entry ("norvale").
  QByteArray manifest(qint64 seq, const nlohmann::json &entry) const;

  // An entry whose latest release is `build`; the archive fields describe `zip` at `zipUrl`.
  static nlohmann::json
  entry(qint64 build, const QByteArray &zip = QByteArray("zip"),
        const QString &zipUrl = QStringLiteral("https://updates.norvale.test/norvale.zip"),
        std::optional<qint64> minimum = std::nullopt);

  const release::SigningKey &key() const { return key_; }

private:
  release::SigningKey key_;
};

} // namespace norvale::test
