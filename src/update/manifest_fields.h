#pragma once

#include <QString>
#include <QtGlobal>
#include <nlohmann/json.hpp>
#include <optional>

// The reading helpers of the manifest records. JSON integers are told apart from numbers written
// with a fraction or exponent: 12.0 is not a build number.
namespace norvale::manifest_fields {

// A JSON integer that fits 64 bits, else none.
std::optional<qint64> asInt64(const nlohmann::json &value);
// A JSON number equal to 1 (1.0 counts too).
bool isSchemaOne(const nlohmann::json &object, const char *key);

// Required text: a JSON string that is not empty, else a ManifestException naming the key.
QString str(const nlohmann::json &object, const char *key);
// Required integer: a JSON integer, else a ManifestException naming the key.
qint64 integer(const nlohmann::json &object, const char *key);
// Optional text: a JSON string as it is; anything else, absent included, is the empty text.
QString optStr(const nlohmann::json &object, const char *key);

// The value under key, or null when the object has no such key.
const nlohmann::json &field(const nlohmann::json &object, const char *key);

} // namespace norvale::manifest_fields
