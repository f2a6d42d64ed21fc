/*
 * Builds a Release from one JSON object, throwing as soon as the digest or the size is refused, so
 * that no partly checked release is returned.
 */
#include "update/release.h"

#include "update/manifest_exception.h"
#include "update/manifest_fields.h"
#include "update/manifest_texts.h"

#include <nlohmann/json.hpp>

namespace norvale {

namespace {

bool isLowerHexDigest(const QString &digest) {
  if (digest.size() != 64) {
    return false;
  }
  for (const QChar c : digest) {
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) {
      return false;
    }
  }
  return true;
}

} // namespace

Release Release::fromJson(const nlohmann::json &object) {
  using namespace manifest_fields;
  Release release;
  // Lowering the case before the check accepts a digest spelled in capitals, and equal digests
  // then compare equal however the manifest wrote them.
  release.zipSha256 = str(object, "zip_sha256").toLower();
  if (!isLowerHexDigest(release.zipSha256)) {
    throw ManifestException(manifest_texts::invalidSha256());
  }
  release.zipSize = integer(object, "zip_size");
  if (release.zipSize < 1) {
    throw ManifestException(manifest_texts::invalidSize());
  }
  release.version = str(object, "version");
  release.build = integer(object, "build");
  release.zipUrl = str(object, "zip_url");
  release.notes = optStr(object, "notes");
  return release;
}

} // namespace norvale
