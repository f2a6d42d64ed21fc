/*
 * Checks a manifest in two layers. The outer document supplies a key id, a signature and a base64
 * payload; the id selects one of the trusted keys, and the signature is checked over the decoded
 * payload. Those same decoded bytes are then parsed for the sequence number and the apps. The
 * steps run from cheap to costly, and each refusal is a ManifestException with its own sentence.
 * Comparing the sequence number with earlier ones is left to the caller.
 */
#include "update/manifest_verifier.h"

#include "update/ed25519.h"
#include "update/json_document.h"
#include "update/manifest_exception.h"
#include "update/manifest_fields.h"
#include "update/manifest_texts.h"
#include "update/strict_base64.h"

#include "norvale/build_settings.h"

#include <utility>

namespace norvale {

using nlohmann::json;

namespace {

// Sizes fixed by Ed25519 for the raw, decoded values.
constexpr qsizetype kPublicKeyBytes = 32;
constexpr qsizetype kSignatureBytes = 64;

// Borrows the bytes without copying, so the array must outlive the view.
std::string_view view(const QByteArray &bytes) {
  return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

QByteArray decodeOrRefuse(const std::string &text) {
  auto bytes = decodeStrictBase64(text);
  if (!bytes) {
    throw ManifestException(manifest_texts::notBase64());
  }
  // Moved out of the optional, since returning *bytes would copy the array.
  return std::move(*bytes);
}

} // namespace

ManifestVerifier::ManifestVerifier(TrustedKeys trustedKeys) : trustedKeys_(std::move(trustedKeys)) {}

ManifestVerifier::TrustedKeys ManifestVerifier::builtInKeys() {
  return {{QString::fromUtf8(build::kManifestKeyId), QString::fromUtf8(build::kManifestPublicKey)}};
}

// Takes text by value so that the coroutine owns it; the check itself runs through without
// suspending.
QCoro::Task<Manifest> ManifestVerifier::verify(QByteArray text) const {
  co_return verifyNow(text);
}

Manifest ManifestVerifier::verifyNow(const QByteArray &text) const {
  namespace msg = manifest_texts;
  using manifest_fields::field;

  // Comes before parsing, so an oversized document costs no reading. Exactly 1048576 bytes still
  // pass.
  if (text.size() > kMaxDocumentBytes) {
    throw ManifestException(msg::tooLarge());
  }
  // Read before anything in it is trusted: only the four members the check needs are kept.
  const std::optional<json> read =
      json_document::parseTopLevelMembers(view(text), {"schema", "key_id", "payload", "sig"});
  if (!read) {
    throw ManifestException(msg::notJson());
  }
  const json &envelope = *read;
  if (!envelope.is_object()) {
    throw ManifestException(msg::notObject());
  }
  // This member lies outside the signature; the payload carries a schema of its own, which is
  // tested after the signature holds.
  if (!manifest_fields::isSchemaOne(envelope, "schema")) {
    throw ManifestException(msg::unknownSchema());
  }
  const json &keyIdValue = field(envelope, "key_id");
  const json &payloadValue = field(envelope, "payload");
  const json &sigValue = field(envelope, "sig");
  if (!keyIdValue.is_string() || !payloadValue.is_string() || !sigValue.is_string()) {
    throw ManifestException(msg::incomplete());
  }

  const QString keyId = QString::fromStdString(keyIdValue.get<std::string>());
  // The document only names a key; the key itself comes from the table, so an id that is not
  // listed ends here.
  const auto trusted = trustedKeys_.constFind(keyId);
  if (trusted == trustedKeys_.cend()) {
    throw ManifestException(msg::unknownKey(keyId));
  }
  // Tested before decoding, so that a build without a key reports just that instead of bad base64
  // or a wrong key length.
  if (*trusted == QLatin1String(kPlaceholderKey)) {
    throw ManifestException(msg::keyNotConfigured());
  }

  const QByteArray publicKey = decodeOrRefuse(trusted->toStdString());
  const QByteArray signature = decodeOrRefuse(sigValue.get_ref<const std::string &>());
  const QByteArray payloadBytes = decodeOrRefuse(payloadValue.get_ref<const std::string &>());
  if (publicKey.size() != kPublicKeyBytes) {
    throw ManifestException(msg::keyWrongLength(keyId));
  }
  if (signature.size() != kSignatureBytes) {
    throw ManifestException(msg::signatureWrongLength());
  }
  // Covers payloadBytes, the very array parsed below, so what is read is what was signed.
  if (!ed25519Verify(publicKey, signature, payloadBytes)) {
    throw ManifestException(msg::signatureWrong());
  }

  std::optional<json> readPayload = json_document::parse(view(payloadBytes));
  if (!readPayload) {
    throw ManifestException(msg::payloadNotJson());
  }
  json &payload = *readPayload;
  if (!payload.is_object()) {
    throw ManifestException(msg::payloadNotObject());
  }
  if (!manifest_fields::isSchemaOne(payload, "schema")) {
    throw ManifestException(msg::payloadUnknownSchema());
  }
  const auto seq = manifest_fields::asInt64(field(payload, "seq"));
  const auto apps = payload.find("apps");
  // seq has to be written as an integer: 7 is taken, 7.0 is refused. The entries inside apps are
  // not looked at here.
  if (!seq || apps == payload.end() || !apps->is_object()) {
    throw ManifestException(msg::payloadIncomplete());
  }

  Manifest manifest;
  manifest.seq = *seq;
  // Moves the apps out of readPayload instead of copying them; payload is not read again.
  manifest.apps = std::move(*apps);
  return manifest;
}

} // namespace norvale
