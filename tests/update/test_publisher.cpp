/*
 * Builds signed update manifests in memory. entry() describes a release, manifest() wraps it in a
 * payload and signs that, and trustedKeys() gives the public half under the same key id, "apps-1",
 * that the envelope names; the two must match.
 */
#include "test_publisher.h"

#include <QCryptographicHash>

namespace norvale::test {

using nlohmann::json;

TestPublisher::TestPublisher() : key_(release::SigningKey::generate()) {}

ManifestVerifier::TrustedKeys TestPublisher::trustedKeys() const {
  return {{QStringLiteral("apps-1"), QString::fromLatin1(key_.publicKey().toBase64())}};
}

QByteArray TestPublisher::manifest(qint64 seq, const json &entry) const {
  const QByteArray payload =
      QByteArray::fromStdString(json{{"schema", 1}, {"seq", seq}, {"apps", {{"norvale", entry}}}}.dump());
  // The envelope carries the very bytes that were signed, as base64, so a reader need not
  // reproduce the JSON's formatting to check the signature.
  const json envelope = {{"schema", 1},
                         {"key_id", "apps-1"},
                         {"payload", payload.toBase64().toStdString()},
                         {"sig", key_.sign(payload).toBase64().toStdString()}};
  return QByteArray::fromStdString(envelope.dump());
}

json TestPublisher::entry(qint64 build, const QByteArray &zip, const QString &zipUrl,
                          std::optional<qint64> minimum) {
  json entry = {
      {"bundle_id", "com.morvel.norvale"},
      {"latest",
       {{"version", "1." + std::to_string(build) + ".0"},
        {"build", build},
        {"zip_url", zipUrl.toStdString()},
        {"zip_sha256", QCryptographicHash::hash(zip, QCryptographicHash::Sha256).toHex().toStdString()},
        {"zip_size", zip.size()},
        {"notes", "Faster inbox."}}}};
  if (minimum) {
    entry["minimum"] = {{"build", *minimum}};
  }
  return entry;
}

} // namespace norvale::test
