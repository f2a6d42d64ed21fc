/*
 * Reads typed values out of parsed JSON for the manifest records. The readers that take a key go
 * through field, which turns a missing key or a non-object into null, so str and integer refuse an
 * absent value and one of the wrong type with the same exception.
 */
#include "update/manifest_fields.h"

#include "update/manifest_exception.h"
#include "update/manifest_texts.h"

#include <cstdint>
#include <limits>

namespace norvale::manifest_fields {

using nlohmann::json;

namespace {

// The caller must have tested is_string first: get_ref throws its own JSON exception for another
// type.
QString fromJsonString(const json &value) {
  return QString::fromStdString(value.get_ref<const std::string &>());
}

} // namespace

const json &field(const json &object, const char *key) {
  // Static because a reference to it is returned. A value that is found is likewise a reference,
  // into object, and lasts only as long as that does.
  static const json null;
  if (!object.is_object()) {
    return null;
  }
  const auto it = object.find(key);
  return it == object.end() ? null : *it;
}

std::optional<qint64> asInt64(const json &value) {
  // The reader keeps non-negative integers as unsigned and only negative ones as signed.
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    // 9223372036854775807 still fits; 9223372036854775808 would turn negative in the cast, so it
    // counts as no integer.
    if (number > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) {
      return std::nullopt;
    }
    return static_cast<qint64>(number);
  }
  if (value.is_number_integer()) {
    return value.get<std::int64_t>();
  }
  return std::nullopt;
}

bool isSchemaOne(const json &object, const char *key) {
  const json &value = field(object, key);
  if (const auto whole = asInt64(value)) {
    return *whole == 1;
  }
  // 1 was settled above; 1.0 is kept as a float, which asInt64 turns away, and is accepted here.
  return value.is_number_float() && value.get<double>() == 1.0;
}

QString str(const json &object, const char *key) {
  const json &value = field(object, key);
  if (!value.is_string() || value.get_ref<const std::string &>().empty()) {
    throw ManifestException(manifest_texts::missing(key));
  }
  return fromJsonString(value);
}

qint64 integer(const json &object, const char *key) {
  const auto number = asInt64(field(object, key));
  if (!number) {
    throw ManifestException(manifest_texts::missing(key));
  }
  return *number;
}

QString optStr(const json &object, const char *key) {
  const json &value = field(object, key);
  return value.is_string() ? fromJsonString(value) : QString();
}

} // namespace norvale::manifest_fields
