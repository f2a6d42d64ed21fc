// The update manifest is the one document that can make the app replace itself: these tests hold
// every refusal to its exact sentence and show that only the signed bytes are trusted.

#include "update/ed25519.h"
#include "update/manifest_exception.h"
#include "update/manifest_verifier.h"
#include "update/strict_base64.h"

#include <QCoro/QCoroTask>
#include <QtTest>

#include <memory>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>

using namespace norvale;
using nlohmann::json;

namespace {

// RFC 8032, section 7.1, TEST 1: a fixed signing key keeps every document of this file stable.
const QByteArray kSeed =
    QByteArray::fromHex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60");
// Signs the "signed by another key" row: a correct signature, but from a key that is not the
// trusted one.
const QByteArray kOtherSeed =
    QByteArray::fromHex("4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb");

// Lets unique_ptr release the key through OpenSSL, which must free what it allocated.
struct PkeyFree {
  void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};

// The length passed is always 32, so seed must hold at least 32 bytes. OpenSSL returns null on
// failure, which the unique_ptr then holds.
std::unique_ptr<EVP_PKEY, PkeyFree> privateKey(const QByteArray &seed) {
  return std::unique_ptr<EVP_PKEY, PkeyFree>(EVP_PKEY_new_raw_private_key(
      EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(seed.constData()), 32));
}

// Ed25519 hashes the message itself, so no digest is named and the whole message goes through one
// EVP_DigestSign call. There is no update and final pair for this key type.
QByteArray sign(const QByteArray &seed, const QByteArray &message) {
  const auto key = privateKey(seed);
  EVP_MD_CTX *ctx = EVP_MD_CTX_new();
  QByteArray signature(64, '\0');
  // Goes in as the room in the buffer and comes out as the length written, which is 64 for
  // Ed25519.
  std::size_t size = 64;
  const bool ok = EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key.get()) == 1 &&
                  EVP_DigestSign(ctx, reinterpret_cast<unsigned char *>(signature.data()), &size,
                                 reinterpret_cast<const unsigned char *>(message.constData()),
                                 static_cast<std::size_t>(message.size())) == 1;
  EVP_MD_CTX_free(ctx);
  if (!ok) {
    qFatal("test signing failed");
  }
  return signature;
}

// Derives the public half from the seed and writes it as trusted keys are written here: 32 bytes
// become 44 characters of padded base64.
QString publicKeyBase64(const QByteArray &seed) {
  const auto key = privateKey(seed);
  QByteArray raw(32, '\0');
  std::size_t size = 32;
  EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char *>(raw.data()), &size);
  return QString::fromLatin1(raw.toBase64());
}

// Built by joining text, so member order and spacing are fixed; several rows rely on this when
// they replace exact pieces such as "schema":1. keyId goes in unescaped, which lets a row pass
// JSON escapes in it. The signature covers the payload's raw bytes, not their base64 text.
QByteArray envelope(const QByteArray &payload, const QByteArray &signature, const char *keyId = "apps-1") {
  return QByteArray(R"({"schema":1,"key_id":")") + keyId + R"(","payload":")" + payload.toBase64() +
         R"(","sig":")" + signature.toBase64() + R"("})";
}

QByteArray signedEnvelope(const QByteArray &payload) {
  return envelope(payload, sign(kSeed, payload));
}

// Exactly 64 lower-case hexadecimal digits. Rows cut or extend it to get a digest that is wrong in
// one way only.
const char *const kDigest = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// The baseline that refusal rows change. It has to stay acceptable as it is, or those rows would
// be refused for some other reason than the one they name.
json validEntry() {
  return json{{"bundle_id", "com.morvel.norvale"},
              {"latest",
               {{"version", "1.1.0"},
                {"build", 12},
                {"zip_url", "https://updates.norvale.test/norvale-12.zip"},
                {"zip_sha256", kDigest},
                {"zip_size", 1234}}}};
}

// A list made only of pairs that start with a string becomes a JSON object. dump() writes the keys
// in sorted order, so equal arguments give equal bytes and, since Ed25519 is deterministic, equal
// signatures.
QByteArray payloadWith(const json &entry, qint64 seq = 7) {
  return QByteArray::fromStdString(json{{"schema", 1}, {"seq", seq}, {"apps", {{"norvale", entry}}}}.dump());
}

ManifestVerifier::TrustedKeys trustedKeys() {
  return {{QStringLiteral("apps-1"), publicKeyBase64(kSeed)}};
}

// After a finished run one of manifest and refusal is set. If finished is still false, the
// coroutine was left suspended or ended with an exception other than ManifestException.
struct Outcome {
  bool finished = false;
  std::optional<Manifest> manifest;
  std::optional<QString> refusal;
};

// Goes through the asynchronous door the updater uses; the check never waits, so it ends at once.
QCoro::Task<> runVerify(const ManifestVerifier *verifier, QByteArray text, Outcome *outcome) {
  try {
    // A refusal thrown inside the verifier's coroutine is rethrown by this co_await, which is why
    // the try block has to surround it.
    outcome->manifest = co_await verifier->verify(std::move(text));
  } catch (const ManifestException &refusal) {
    outcome->refusal = refusal.message();
  }
  // Reached after acceptance and after refusal, but not when another exception type escapes.
  outcome->finished = true;
}

// The coroutine holds pointers to the local verifier and outcome. That works because a QCoro task
// starts at once and this check ends before runVerify() returns; callers still test finished to
// notice if that changes.
Outcome verify(const QByteArray &text, const ManifestVerifier::TrustedKeys &keys = trustedKeys()) {
  const ManifestVerifier verifier(keys);
  Outcome outcome;
  const QCoro::Task<> task = runVerify(&verifier, text, &outcome);
  return outcome;
}

// For documents that must pass. It returns a value, so it cannot use QVERIFY and ends the whole
// test process instead, printing the refusal. Acceptance here covers the document only: app() can
// still refuse the entry.
Manifest accepted(const QByteArray &text) {
  Outcome outcome = verify(text);
  if (!outcome.finished || !outcome.manifest) {
    qFatal("manifest refused: %s", qPrintable(outcome.refusal.value_or(QStringLiteral("(not finished)"))));
  }
  return *outcome.manifest;
}

// A signed envelope grown to exactly size bytes by an ignored key.
QByteArray signedEnvelopeOfSize(qsizetype size) {
  const QByteArray document = signedEnvelope(payloadWith(validEntry()));
  // The 9 is the net growth without filler: {"pad":" adds 8 bytes, the closing quote and comma add
  // 2, and mid(1) drops the document's own opening brace. size must therefore be at least the
  // document's size plus 9. The signature still holds, because the pad lies outside the payload.
  const QByteArray pad = R"({"pad":")" + QByteArray(size - document.size() - 9, 'x') + R"(",)";
  return pad + document.mid(1);
}

// The entry is judged only when app() is called, so a document with a broken entry must first pass
// verify(). The text "(accepted)" matches no expected sentence, so a row that is wrongly accepted
// fails with a readable difference.
QString entryRefusal(const json &entry) {
  const Manifest manifest = accepted(signedEnvelope(payloadWith(entry)));
  try {
    manifest.app();
  } catch (const ManifestException &refusal) {
    return refusal.message();
  }
  return QStringLiteral("(accepted)");
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills the table for
// the slot it is named after, which then runs once per row.
class ManifestVerifierTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void rfc8032VectorsThroughOpenSsl_data();
  void rfc8032VectorsThroughOpenSsl();
  void strictBase64_data();
  void strictBase64();
  void refusesDocument_data();
  void refusesDocument();
  void refusesEntry_data();
  void refusesEntry();
  void acceptsAndReadsEveryField();
  void readsLooseOptionalParts();
  void absentOrNullEntryIsNone();
  void reencodedPayloadWithOldSignatureIsRefused();
  void judgesHostileDocument_data();
  void judgesHostileDocument();
};

// The messages are 0, 1 and 2 bytes long, so the empty message is covered too. Each signature is
// written as two 32-byte literals, R and then S.
void ManifestVerifierTest::rfc8032VectorsThroughOpenSsl_data() {
  QTest::addColumn<QByteArray>("publicKey");
  QTest::addColumn<QByteArray>("message");
  QTest::addColumn<QByteArray>("signature");
  QTest::newRow("TEST 1") << QByteArray::fromHex(
                                 "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a")
                          << QByteArray()
                          << QByteArray::fromHex(
                                 "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e06522490155"
                                 "5fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b");
  QTest::newRow("TEST 2") << QByteArray::fromHex(
                                 "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c")
                          << QByteArray::fromHex("72")
                          << QByteArray::fromHex(
                                 "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da"
                                 "085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00");
  QTest::newRow("TEST 3") << QByteArray::fromHex(
                                 "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025")
                          << QByteArray::fromHex("af82")
                          << QByteArray::fromHex(
                                 "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac"
                                 "18ff9b538d16f290ae67f760984dc6594a7c15e9716ed28dc027beceea1ec40a");
}

void ManifestVerifierTest::rfc8032VectorsThroughOpenSsl() {
  QFETCH(QByteArray, publicKey);
  QFETCH(QByteArray, message);
  QFETCH(QByteArray, signature);
  // The untouched signature has to pass first; otherwise the refusals below would prove nothing.
  QVERIFY(ed25519Verify(publicKey, signature, message));

  // One extra zero byte must matter. Code that measured the message as a C string would see no
  // difference.
  QByteArray otherMessage = message + '\0';
  QVERIFY(!ed25519Verify(publicKey, signature, otherMessage));
  // These are the first and last byte of each 32-byte half.
  for (const int byte : {0, 31, 32, 63}) { // both halves, R and S
    QByteArray tampered = signature;
    tampered[byte] = static_cast<char>(tampered[byte] ^ 0x01);
    QVERIFY2(!ed25519Verify(publicKey, tampered, message), qPrintable(QString::number(byte)));
  }
  QByteArray otherKey = publicKey;
  // The changed key may be a different point or no valid point at all; both must end in false, not
  // in an error.
  otherKey[0] = static_cast<char>(otherKey[0] ^ 0x01);
  QVERIFY(!ed25519Verify(otherKey, signature, message));
}

// The bytes column counts only for valid rows; refused rows carry an empty filler there.
void ManifestVerifierTest::strictBase64_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<bool>("valid");
  QTest::addColumn<QByteArray>("bytes");
  // Empty text is valid and decodes to no bytes, which is a different result from a refusal.
  QTest::newRow("empty") << QByteArray("") << true << QByteArray();
  QTest::newRow("no padding needed") << QByteArray("Zm9v") << true << QByteArray("foo");
  QTest::newRow("two pads") << QByteArray("Zg==") << true << QByteArray("f");
  QTest::newRow("one pad") << QByteArray("Zm8=") << true << QByteArray("fo");
  // The two symbols stand for 62 and 63, so the bits are 111110 111111 111110 111111, which
  // regroup into fb ff bf.
  QTest::newRow("high alphabet") << QByteArray("+/+/") << true << QByteArray::fromHex("fbffbf");
  QTest::newRow("padding left out") << QByteArray("Zg") << false << QByteArray();
  QTest::newRow("padding short") << QByteArray("Zg=") << false << QByteArray();
  // One letter carries 6 bits, too few for a byte, so no amount of padding makes it valid.
  QTest::newRow("three pads") << QByteArray("Z===") << false << QByteArray();
  // Two groups that are valid apart, joined: padding may only end the whole text.
  QTest::newRow("pad in the middle") << QByteArray("Zg==Zm9v") << false << QByteArray();
  QTest::newRow("pad first") << QByteArray("=Zm9") << false << QByteArray();
  // In the URL alphabet these letters mean what "+/+/" means above, but only the standard alphabet
  // is accepted.
  QTest::newRow("url-safe letters") << QByteArray("-_-_") << false << QByteArray();
  QTest::newRow("white space") << QByteArray("Zm9v\n") << false << QByteArray();
  QTest::newRow("blank inside") << QByteArray("Zm 9v") << false << QByteArray();
  // Four characters long, so the length is right and only the byte outside ASCII can cause the
  // refusal.
  QTest::newRow("non-ASCII byte") << QByteArray("Zm9\xc3") << false << QByteArray();
}

void ManifestVerifierTest::strictBase64() {
  QFETCH(QByteArray, text);
  QFETCH(bool, valid);
  QFETCH(QByteArray, bytes);
  const auto decoded =
      decodeStrictBase64(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
  QCOMPARE(decoded.has_value(), valid);
  if (valid) {
    QCOMPARE(*decoded, bytes);
  }
}

// Each row gives a document, the key text trusted under "apps-1" and the exact refusal expected.
// Most rows break a single thing in an otherwise correct document, so the sentence shows which
// check caught it.
void ManifestVerifierTest::refusesDocument_data() {
  QTest::addColumn<QByteArray>("document");
  QTest::addColumn<QString>("trustedKey");
  QTest::addColumn<QString>("message");

  const QString key = publicKeyBase64(kSeed);
  const QByteArray payload = payloadWith(validEntry());
  const QByteArray signature = sign(kSeed, payload);
  const auto signedPayload = [](const QByteArray &bytes) { return signedEnvelope(bytes); };

  const QString notJson = QStringLiteral("The update manifest is not valid JSON.");
  QTest::newRow("document cut short") << QByteArray(R"({"schema":1,)") << key << notJson;
  // The byte ff can never occur in UTF-8.
  QTest::newRow("document not UTF-8") << QByteArray("{\"schema\":1,\"key_id\":\"\xff\"}") << key << notJson;
  QTest::newRow("empty document") << QByteArray() << key << notJson;

  const QString notObject = QStringLiteral("The update manifest is not an object.");
  QTest::newRow("document is an array") << QByteArray("[1]") << key << notObject;
  QTest::newRow("document is text") << QByteArray(R"("manifest")") << key << notObject;

  const QString unknownSchema = QStringLiteral("The update manifest has an unknown schema.");
  QByteArray schema2 = envelope(payload, signature);
  // Only the envelope's own schema is hit: the payload has the same text, but there it is hidden
  // in base64.
  schema2.replace(R"("schema":1)", R"("schema":2)");
  QTest::newRow("envelope schema 2") << schema2 << key << unknownSchema;
  QByteArray schemaText = envelope(payload, signature);
  schemaText.replace(R"("schema":1)", R"("schema":"1")");
  QTest::newRow("envelope schema as text") << schemaText << key << unknownSchema;
  QByteArray noSchema = envelope(payload, signature);
  // The comma goes too, so the rest is still valid JSON and the missing schema is the only
  // problem.
  noSchema.replace(R"("schema":1,)", "");
  QTest::newRow("envelope without schema") << noSchema << key << unknownSchema;

  const QString incomplete = QStringLiteral("The update manifest is incomplete.");
  QByteArray noSig = envelope(payload, signature);
  // Renaming the member keeps the JSON valid while leaving no "sig" to find.
  noSig.replace(R"(,"sig":)", R"(,"signature":)");
  QTest::newRow("signature missing") << noSig << key << incomplete;
  // A member of the wrong type gets the same sentence as a missing one.
  QTest::newRow("key id a number") << QByteArray(R"({"schema":1,"key_id":1,"payload":"","sig":""})") << key
                                   << incomplete;
  QTest::newRow("payload null") << QByteArray(R"({"schema":1,"key_id":"apps-1","payload":null,"sig":""})")
                                << key << incomplete;

  QTest::newRow("unknown key id") << envelope(payload, signature, "apps-2") << key
                                  << QStringLiteral(
                                         "The update manifest is signed with an unknown key (apps-2).");
  // The underscores in this text would also fail strict base64, so getting this sentence shows
  // that the placeholder is recognised before the key is decoded.
  QTest::newRow("placeholder key") << envelope(payload, signature)
                                   << QStringLiteral("REPLACE_WITH_APPS_1_ED25519_PUBLIC_KEY_BASE64")
                                   << QStringLiteral(
                                          "The update signing key is not configured in this build; "
                                          "updates are refused.");

  const QString notBase64 = QStringLiteral("The update manifest is not valid base64.");
  QTest::newRow("trusted key not base64")
      << envelope(payload, signature) << QStringLiteral("not base64!") << notBase64;
  QByteArray sigBadPadding = envelope(payload, signature);
  // 64 bytes are 21 groups of three and one left over, so the signature's base64 ends in two pads.
  // The pattern includes the closing quote and brace, so it can match only at the end of the
  // envelope.
  sigBadPadding.replace("==\"}", "\"}");
  QTest::newRow("signature without its padding") << sigBadPadding << key << notBase64;
  // "eyJ*" has a full group of four characters, so the star is the fault and not the length.
  QTest::newRow("payload with a foreign character")
      << QByteArray(R"({"schema":1,"key_id":"apps-1","payload":"eyJ*","sig":")") + signature.toBase64() +
             "\"}"
      << key << notBase64;

  // Valid base64 that decodes to the wrong length, so it passes the decoding check and reaches the
  // length check.
  QTest::newRow("trusted key of 31 bytes")
      << envelope(payload, signature) << QString::fromLatin1(QByteArray(31, 'k').toBase64())
      << QStringLiteral("The trusted key apps-1 is not 32 bytes.");
  QTest::newRow("signature of 63 bytes") << envelope(payload, signature.left(63)) << key
                                         << QStringLiteral("The update signature has the wrong length.");

  const QString wrongSignature =
      QStringLiteral("The update manifest signature is wrong; it was not trusted.");
  QByteArray flipped = signature;
  // Flips one bit; the length stays 64, so only the signature check itself can refuse it.
  flipped[10] = static_cast<char>(flipped[10] ^ 0x40);
  QTest::newRow("signature with a flipped bit") << envelope(payload, flipped) << key << wrongSignature;
  QTest::newRow("signed by another key")
      << envelope(payload, sign(kOtherSeed, payload)) << key << wrongSignature;
  // The payloads differ in a single digit, seq 8 instead of 7, and the signature was made for 7.
  QTest::newRow("signature of another payload")
      << envelope(payloadWith(validEntry(), 8), signature) << key << wrongSignature;

  const QString payloadNotJson = QStringLiteral("The update payload is not valid JSON.");
  // From here on the payloads are correctly signed, so each refusal comes from reading the payload
  // after its signature has passed.
  QTest::newRow("payload not JSON") << signedPayload("{\"schema\":1,") << key << payloadNotJson;
  // c3 opens a two-byte sequence, but 28 is a plain "(" and cannot continue it.
  QTest::newRow("payload with malformed UTF-8")
      << signedPayload("{\"schema\":1,\"seq\":1,\"apps\":{},\"published_at\":\"\xc3\x28\"}") << key
      << payloadNotJson;
  // c0 af spells "/" in two bytes where one is enough, which UTF-8 forbids.
  QTest::newRow("payload with an overlong UTF-8 form")
      << signedPayload("{\"schema\":1,\"seq\":1,\"apps\":{},\"published_at\":\"\xc0\xaf\"}") << key
      << payloadNotJson;
  // ed a0 80 would be U+D800, half of a surrogate pair and not a character.
  QTest::newRow("payload with an encoded surrogate")
      << signedPayload("{\"schema\":1,\"seq\":1,\"apps\":{},\"published_at\":\"\xed\xa0\x80\"}") << key
      << payloadNotJson;

  QTest::newRow("payload is an array")
      << signedPayload("[]") << key << QStringLiteral("The update payload is not an object.");
  QTest::newRow("payload schema 2") << signedPayload(R"({"schema":2,"seq":1,"apps":{}})") << key
                                    << QStringLiteral("The update payload has an unknown schema.");

  const QString payloadIncomplete = QStringLiteral("The update payload is incomplete.");
  // seq has to be written as an integer, even though 7.0 has the same value. The schema is looser:
  // 1.0 is accepted in acceptsAndReadsEveryField().
  QTest::newRow("seq written 7.0") << signedPayload(R"({"schema":1,"seq":7.0,"apps":{}})") << key
                                   << payloadIncomplete;
  QTest::newRow("seq with an exponent")
      << signedPayload(R"({"schema":1,"seq":7e0,"apps":{}})") << key << payloadIncomplete;
  QTest::newRow("seq as text") << signedPayload(R"({"schema":1,"seq":"7","apps":{}})") << key
                               << payloadIncomplete;
  // This is 2^63, one more than a signed 64-bit integer can hold. It would still fit an unsigned
  // one, so a reader that merely cast it would get a negative seq.
  QTest::newRow("seq beyond 64 bits")
      << signedPayload(R"({"schema":1,"seq":9223372036854775808,"apps":{}})") << key << payloadIncomplete;
  QTest::newRow("apps an array") << signedPayload(R"({"schema":1,"seq":7,"apps":[]})") << key
                                 << payloadIncomplete;
  QTest::newRow("apps missing") << signedPayload(R"({"schema":1,"seq":7})") << key << payloadIncomplete;
}

void ManifestVerifierTest::refusesDocument() {
  QFETCH(QByteArray, document);
  QFETCH(QString, trustedKey);
  QFETCH(QString, message);
  // The row's key replaces the usual one under "apps-1", so a row can also test a badly configured
  // key.
  const Outcome outcome = verify(document, {{QStringLiteral("apps-1"), trustedKey}});
  QVERIFY(outcome.finished);
  QVERIFY(!outcome.manifest);
  QCOMPARE(outcome.refusal.value_or(QString()), message);
}

void ManifestVerifierTest::refusesEntry_data() {
  // Each row is a JSON merge patch on a valid entry (null removes a key, a non-object replaces it).
  QTest::addColumn<QByteArray>("patch");
  QTest::addColumn<QString>("message");
  const auto missing = [](const char *key) {
    return QStringLiteral("The manifest is missing \"%1\".").arg(key);
  };

  const QString notReadable = QStringLiteral("The entry for norvale is not readable.");
  // A patch that is not an object replaces the whole entry.
  QTest::newRow("entry is an array") << QByteArray("[]") << notReadable;
  QTest::newRow("entry is text") << QByteArray(R"("1.1.0")") << notReadable;

  const QString noLatest = QStringLiteral("The app has no latest release.");
  QTest::newRow("no latest") << QByteArray(R"({"latest":null})") << noLatest;
  // Breaks two things at once: the sentence shows that the release is looked for before the bundle
  // id.
  QTest::newRow("latest is text") << QByteArray(R"({"latest":"1.1.0","bundle_id":null})") << noLatest;

  // The digest is wrong as well, so this row fixes the order: bundle id first, then the fields of
  // the release.
  QTest::newRow("bundle id missing, checked before the release")
      << QByteArray(R"({"bundle_id":null,"latest":{"zip_sha256":"nope"}})") << missing("bundle_id");
  QTest::newRow("bundle id empty") << QByteArray(R"({"bundle_id":""})") << missing("bundle_id");

  const QString badDigest = QStringLiteral("The release has no valid sha256.");
  QTest::newRow("digest of 63 digits")
      << QByteArray(R"({"latest":{"zip_sha256":")") + QByteArray(kDigest).left(63) + "\"}}" << badDigest;
  // The length is a correct 64, so only the letter g can cause the refusal.
  QTest::newRow("digest not hexadecimal")
      << QByteArray(R"({"latest":{"zip_sha256":")") + QByteArray(kDigest).left(63) + "g\"}}" << badDigest;
  // The doubled backslash leaves a JSON escape, so the parsed text holds 64 digits and a real
  // newline. A Perl-style pattern ending in $ would let that through.
  QTest::newRow("digest with a trailing newline")
      << QByteArray(R"({"latest":{"zip_sha256":")") + kDigest + "\\n\"}}" << badDigest;
  QTest::newRow("digest checked before size")
      << QByteArray(R"({"latest":{"zip_sha256":"ab","zip_size":0}})") << badDigest;
  // A value of the wrong type counts as missing; only text that is not a digest gets the sha256
  // sentence.
  QTest::newRow("digest a number") << QByteArray(R"({"latest":{"zip_sha256":12}})") << missing("zip_sha256");

  // 0 is a readable integer but out of range, so it gets its own sentence instead of the "missing"
  // one.
  QTest::newRow("size 0") << QByteArray(R"({"latest":{"zip_size":0}})")
                          << QStringLiteral("The release has no valid size.");
  QTest::newRow("size negative") << QByteArray(R"({"latest":{"zip_size":-4}})")
                                 << QStringLiteral("The release has no valid size.");
  QTest::newRow("size as text") << QByteArray(R"({"latest":{"zip_size":"1234"}})") << missing("zip_size");
  QTest::newRow("size with a fraction")
      << QByteArray(R"({"latest":{"zip_size":1234.5}})") << missing("zip_size");
  QTest::newRow("version empty") << QByteArray(R"({"latest":{"version":""}})") << missing("version");
  // As with seq, a number written with a decimal point is not taken as an integer.
  QTest::newRow("build written 12.0") << QByteArray(R"({"latest":{"build":12.0}})") << missing("build");
  QTest::newRow("zip url missing") << QByteArray(R"({"latest":{"zip_url":null}})") << missing("zip_url");
  QTest::newRow("minimum without build") << QByteArray(R"({"minimum":{"reason":"Old"}})") << missing("build");
  // The first object is fine, yet one object without a build refuses the whole entry. Elements
  // that are not objects are merely skipped, as acceptsAndReadsEveryField() shows.
  QTest::newRow("withdrawn object without build")
      << QByteArray(R"({"withdrawn":[{"build":9},{"reason":"Broken"}]})") << missing("build");
}

void ManifestVerifierTest::refusesEntry() {
  QFETCH(QByteArray, patch);
  QFETCH(QString, message);
  json entry = validEntry();
  // The patch merges into nested objects, so {"latest":{"zip_size":0}} changes the size and keeps
  // the other release fields.
  entry.merge_patch(json::parse(patch.toStdString()));
  QCOMPARE(entryRefusal(entry), message);
}

void ManifestVerifierTest::acceptsAndReadsEveryField() {
  const QByteArray payload = R"({
    "schema": 1.0,
    "seq": 9007199254740993,
    "published_at": "2026-03-01T10:00:00Z",
    "apps": {
      "other": {"latest": "not ours to read"},
      "norvale": {
        "name": "Norvale",
        "bundle_id": "com.morvel.norvale",
        "latest": {"version": "1.1.0", "build": 12, "zip_url": "https://updates.norvale.test/n-12.zip",
                   "zip_sha256": "0123456789ABCDEF0123456789abcdef0123456789ABCDEF0123456789abcdef",
                   "zip_size": 5000000000, "notes": "Faster inbox.", "published_by": "rel"},
        "minimum": {"build": 9, "reason": "Security fix.", "set_by": "ops"},
        "withdrawn": ["10", {"build": 10, "reason": "Broken sign-in."}, 7, {"build": 11}]
      }
    }
  })";
  QByteArray document = signedEnvelope(payload);
  // Done after signing: both changes lie in the envelope, outside the signed bytes, so the
  // signature still holds. They show that schema 1.0 equals 1 and that unknown members are
  // ignored.
  document.replace(R"({"schema":1,)", R"({"schema":1.0,"comment":"ignored",)");

  const Manifest manifest = accepted(document);
  QCOMPARE(manifest.seq, Q_INT64_C(9007199254740993)); // 2^53 + 1: never went through a double
  const std::optional<AppEntry> entry = manifest.app();
  QVERIFY(entry);
  QCOMPARE(entry->bundleId, QStringLiteral("com.morvel.norvale"));
  QCOMPARE(entry->latest.version, QStringLiteral("1.1.0"));
  QCOMPARE(entry->latest.build, qint64(12));
  QCOMPARE(entry->latest.zipUrl, QStringLiteral("https://updates.norvale.test/n-12.zip"));
  // The payload mixes upper and lower case in the digest; it is read as lower case, so later
  // comparisons need not care.
  QCOMPARE(entry->latest.zipSha256, QString::fromLatin1(kDigest));
  // More than 4 294 967 295, so a size kept in 32 bits would fail here.
  QCOMPARE(entry->latest.zipSize, Q_INT64_C(5000000000));
  QCOMPARE(entry->latest.notes, QStringLiteral("Faster inbox."));
  QVERIFY(entry->minimum);
  QCOMPARE(entry->minimum->build, qint64(9));
  QCOMPARE(entry->minimum->reason, QStringLiteral("Security fix."));
  // The text and the number are skipped; objects are kept in document order.
  const std::vector<Withdrawn> expected{{10, QStringLiteral("Broken sign-in.")}, {11, QString()}};
  // The second object has no reason in the payload, which reads as an empty text and not as a
  // refusal.
  QVERIFY(entry->withdrawn == expected);
}

// Optional parts of the wrong type are treated as absent, so the entry as a whole stays usable.
void ManifestVerifierTest::readsLooseOptionalParts() {
  json entry = validEntry();
  entry["minimum"] = 11;     // not an object: no minimum
  entry["withdrawn"] = "10"; // not an array: nothing withdrawn
  // Not text, so the notes read as empty; the same mistake in zip_sha256 would be refused.
  entry["latest"]["notes"] = json::array();
  entry["name"] = 5;
  const std::optional<AppEntry> read = accepted(signedEnvelope(payloadWith(entry))).app();
  QVERIFY(read);
  QVERIFY(!read->minimum);
  QVERIFY(read->withdrawn.empty());
  QCOMPARE(read->latest.notes, QString());
}

// Having no entry for this app is a normal answer: app() returns nothing instead of throwing, for
// an absent member and for null alike. An entry of another wrong type, such as an array, is
// refused.
void ManifestVerifierTest::absentOrNullEntryIsNone() {
  const Manifest withoutEntry = accepted(signedEnvelope(R"({"schema":1,"seq":3,"apps":{"other":{}}})"));
  QCOMPARE(withoutEntry.seq, qint64(3));
  QVERIFY(!withoutEntry.app());
  // The negative seq is accepted and passed on unchanged: the verifier sets no lower limit on it.
  const Manifest nullEntry = accepted(signedEnvelope(R"({"schema":1,"seq":-2,"apps":{"norvale":null}})"));
  QCOMPARE(nullEntry.seq, qint64(-2));
  QVERIFY(!nullEntry.app());
}

void ManifestVerifierTest::reencodedPayloadWithOldSignatureIsRefused() {
  const json content = json::parse(payloadWith(validEntry()).toStdString());
  const QByteArray compact = QByteArray::fromStdString(content.dump());
  const QByteArray spaced = QByteArray::fromStdString(content.dump(2));
  // Guards the test itself: both texts must mean the same, so that only their bytes differ.
  QVERIFY(json::parse(spaced.toStdString()) == content);

  const QByteArray signature = sign(kSeed, compact);
  // The signature is good for the compact bytes, so the refusal below can come only from the added
  // white space.
  QVERIFY(verify(envelope(compact, signature)).manifest);
  QCOMPARE(verify(envelope(spaced, signature)).refusal.value_or(QString()),
           QStringLiteral("The update manifest signature is wrong; it was not trusted."));
}

void ManifestVerifierTest::judgesHostileDocument_data() {
  // What anyone who can answer for the update store may send; the expected words, or none when the
  // document is accepted.
  QTest::addColumn<QByteArray>("document");
  QTest::addColumn<QString>("message");
  const QByteArray document = signedEnvelope(payloadWith(validEntry()));
  const QByteArray payload = payloadWith(validEntry());
  // An ignored member of the envelope holding arrays nested levels deep inside the envelope object.
  const auto nestedTo = [&](int levels) {
    // The envelope object counts as the first level, so levels 64 adds 63 nested arrays. mid(1)
    // drops the document's opening brace, which the new prefix supplies.
    return R"({"pad":)" + QByteArray(levels - 1, '[') + QByteArray(levels - 1, ']') + ',' + document.mid(1);
  };

  const QString notJson = QStringLiteral("The update manifest is not valid JSON.");
  // A reader that takes NUL for the end of its input would accept this document and never see the
  // rest.
  QTest::newRow("NUL then junk after the envelope") << document + '\0' + R"({"schema":2})" << notJson;
  QTest::newRow("NUL at the end of the envelope") << document + '\0' << notJson;
  QTest::newRow("second value after the envelope") << document + " {}" << notJson;
  // Signed together with the junk, so the signature passes and only the JSON check can refuse it.
  QTest::newRow("NUL then junk after the payload")
      << signedEnvelope(payload + '\0' + "junk") << QStringLiteral("The update payload is not valid JSON.");
  // Below the limit of 1 048 576 bytes, so the size check does not catch it. A parser that calls
  // itself for each bracket could run out of stack here.
  QTest::newRow("1 000 000 bytes of [") << QByteArray(1000000, '[') << notJson;
  QTest::newRow("nested 64 deep") << nestedTo(64) << QString();
  QTest::newRow("nested 65 deep") << nestedTo(65) << notJson;
  // chopped(1) takes off the closing brace, which is added back at the end. The payload object and
  // 64 arrays make 65 levels, so the payload has the same depth limit as the envelope.
  QTest::newRow("payload nested 65 deep")
      << signedEnvelope(payload.chopped(1) + R"(,"pad":)" + QByteArray(64, '[') + QByteArray(64, ']') + "}")
      << QStringLiteral("The update payload is not valid JSON.");
  QByteArray wide = R"({"pad":[)";
  for (int i = 0; i < 50000; ++i) {
    // 11 bytes each, so 50 000 of them make 550 000 bytes, within the size limit. Only depth is
    // limited, not the number of values.
    wide += "[{},\"x\",1],";
  }
  // The final 0 follows the last comma, which would otherwise make the array invalid.
  QTest::newRow("ignored member of 50 000 arrays") << wide + "0]," + document.mid(1) << QString();

  // The limit is inclusive: 1 048 576 bytes pass and one more is refused.
  QTest::newRow("largest document") << signedEnvelopeOfSize(1048576) << QString();
  QTest::newRow("one byte more") << signedEnvelopeOfSize(1048577)
                                 << QStringLiteral("The update manifest is too large.");
  // The JSON escapes decode to a newline, a carriage return and an escape character. In the
  // sentence the first two each become a space and the third its visible symbol, so a key id
  // cannot break the line or send terminal codes.
  QTest::newRow("key id steering the screen")
      << envelope("{}", QByteArray(64, 's'), "apps-1\\n\\rInstall now\\u001b[31m!")
      << u"The update manifest is signed with an unknown key (apps-1  Install now\u241b[31m!)."_qs;
  // 5000 letters are cut to 63 and an ellipsis, 64 characters in all, so the sentence stays short
  // whatever the document holds.
  QTest::newRow("key id filling the window")
      << envelope("{}", QByteArray(64, 's'), QByteArray(5000, 'k').constData())
      << "The update manifest is signed with an unknown key (" + QString(63, 'k') + QChar(0x2026) + ").";
}

void ManifestVerifierTest::judgesHostileDocument() {
  QFETCH(QByteArray, document);
  QFETCH(QString, message);
  const Outcome outcome = verify(document);
  QVERIFY(outcome.finished);
  QCOMPARE(outcome.refusal.value_or(QString()), message);
  // An empty expected message means acceptance, so the absence of a refusal must come with a
  // manifest, and a refusal must come without one.
  QCOMPARE(outcome.manifest.has_value(), message.isEmpty());
}

// Runs the tests on a QCoreApplication, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(ManifestVerifierTest)
#include "manifest_verifier_test.moc"
