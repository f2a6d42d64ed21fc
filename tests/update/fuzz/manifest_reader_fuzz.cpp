// Fuzz target for the readers of the update manifest: the envelope as downloaded, and the payload
// behind a valid signature (which a fuzzer could never forge, so the target signs what it is given
// when the input starts with "p"). Anything but a ManifestException escaping, a crash, a refusal
// with a control character in it, or the JSON readers disagreeing about a document is a finding.

#include "platform/outside_text.h"
#include "update/json_document.h"
#include "update/manifest_exception.h"
#include "update/manifest_verifier.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <string_view>

using namespace norvale;

namespace {

// RFC 8032, section 7.1, TEST 1: a published test key, so seeds signed with it stay valid.
const QByteArray kSeed =
    QByteArray::fromHex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60");

[[noreturn]] void finding(const char *what, const QByteArray &detail = {}) {
  std::fprintf(stderr, "finding: %s %s\n", what, detail.constData());
  std::abort();
}

struct Signer {
  EVP_PKEY *key = EVP_PKEY_new_raw_private_key(
      EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(kSeed.constData()), 32);

  QByteArray sign(const QByteArray &message) const {
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    QByteArray signature(64, '\0');
    std::size_t size = 64;
    const bool ok = EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key) == 1 &&
                    EVP_DigestSign(ctx, reinterpret_cast<unsigned char *>(signature.data()), &size,
                                   reinterpret_cast<const unsigned char *>(message.constData()),
                                   static_cast<std::size_t>(message.size())) == 1;
    EVP_MD_CTX_free(ctx);
    if (!ok) {
      finding("signing failed");
    }
    return signature;
  }

  QString publicKey() const {
    QByteArray raw(32, '\0');
    std::size_t size = 32;
    EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char *>(raw.data()), &size);
    return QString::fromLatin1(raw.toBase64());
  }
};

int nestingOf(const nlohmann::json &value) {
  int deepest = 0;
  if (value.is_structured()) {
    for (const auto &inner : value) {
      deepest = std::max(deepest, nestingOf(inner));
    }
    ++deepest;
  }
  return deepest;
}

// What the top-level reader keeps of a value: the value itself, or an empty one of its kind.
bool sameAsKept(const nlohmann::json &value, const nlohmann::json &kept) {
  return value.is_structured() ? kept.type() == value.type() && kept.empty() : kept == value;
}

// The bounded readers refuse a document the library reads only for a NUL in it or for its depth,
// agree with each other on what is a document, and the top-level reader keeps exactly the values
// the whole one reads.
void checkReadersAgree(std::string_view bytes) {
  const auto whole = json_document::parse(bytes);
  const auto topLevel = json_document::parseTopLevelMembers(bytes, {"schema", "key_id"});
  if (whole.has_value() != topLevel.has_value()) {
    finding("the two bounded readers disagree");
  }
  const auto library = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (library.is_discarded()) {
    if (whole) {
      finding("an invalid document was read");
    }
    return;
  }
  const bool hasNul = bytes.find('\0') != std::string_view::npos;
  const bool tooDeep = nestingOf(library) > json_document::kMaxNesting;
  if (whole.has_value() == (hasNul || tooDeep)) {
    finding(whole ? "a document beyond the limits was read" : "a valid document was refused");
  }
  if (!whole) {
    return;
  }
  if (!sameAsKept(*whole, *topLevel) && !whole->is_object()) {
    finding("the top-level reader read another root");
  }
  if (whole->is_object()) {
    for (const char *key : {"schema", "key_id"}) {
      const auto it = whole->find(key);
      const auto kept = topLevel->find(key);
      if ((it == whole->end()) != (kept == topLevel->end()) ||
          (it != whole->end() && !sameAsKept(*it, *kept))) {
        finding("the top-level reader kept another value");
      }
    }
  }
}

void checkRefusal(const ManifestException &refusal) {
  if (oneLineText(refusal.message()) != refusal.message()) {
    finding("a refusal carries a control character", refusal.message().toUtf8());
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const Signer signer;
  static const ManifestVerifier verifier({{QStringLiteral("apps-1"), signer.publicKey()}});

  const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  checkReadersAgree(std::string_view(input.constData(), size));

  QByteArray document = input;
  if (input.startsWith('p')) {
    const QByteArray payload = input.mid(1);
    document = R"({"schema":1,"key_id":"apps-1","payload":")" + payload.toBase64() + R"(","sig":")" +
               signer.sign(payload).toBase64() + R"("})";
  }
  try {
    const Manifest manifest = verifier.verifyNow(document);
    try {
      manifest.app();
    } catch (const ManifestException &refusal) {
      checkRefusal(refusal);
    }
  } catch (const ManifestException &refusal) {
    checkRefusal(refusal);
  }
  return 0;
}
