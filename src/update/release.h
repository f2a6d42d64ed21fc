#pragma once

#include <QString>
#include <QtGlobal>
#include <nlohmann/json_fwd.hpp>

namespace norvale {

// A published release of the app: what the update screens show and what the installer fetches.
struct Release {
  QString version;
  qint64 build = 0;
  QString zipUrl;
  // 64 lower-case hexadecimal digits.
  QString zipSha256;
  qint64 zipSize = 0;
  // Empty when the manifest has none.
  QString notes;

  // Fails with a ManifestException; the order of the checks decides the message.
  static Release fromJson(const nlohmann::json &object);

  bool operator==(const Release &) const = default;
};

} // namespace norvale
