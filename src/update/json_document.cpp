#include "update/json_document.h"

#include <algorithm>
#include <utility>

namespace norvale::json_document {

using nlohmann::json;

namespace {

// Keeps the root value and the wanted members of a root object; the reader calls it for every
// value, key and bracket in document order.
class TopLevelReader : public nlohmann::json_sax<json> {
public:
  explicit TopLevelReader(std::initializer_list<std::string_view> keys) : keys_(keys) {}

  json take() { return std::move(root_); }

  bool null() override { return keep(nullptr); }
  bool boolean(bool value) override { return keep(value); }
  bool number_integer(number_integer_t value) override { return keep(value); }
  bool number_unsigned(number_unsigned_t value) override { return keep(value); }
  bool number_float(number_float_t value, const string_t &) override { return keep(value); }
  // Copied, not moved: the reader's buffer has grown by doubling, the copy is only as long as the text.
  bool string(string_t &value) override { return keep(value); }
  bool binary(binary_t &) override { return false; } // JSON text has no binary values

  bool start_object(std::size_t) override { return open(json::object()); }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(json::array()); }
  bool end_array() override { return close(); }

  bool key(string_t &key) override {
    if (depth_ == 1) {
      wantedKey_ =
          std::find(keys_.begin(), keys_.end(), key) != keys_.end() ? std::optional(key) : std::nullopt;
    }
    return true;
  }

  bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) override {
    return false;
  }

private:
  bool keep(json value) {
    if (depth_ == 0) {
      root_ = std::move(value);
    } else if (depth_ == 1 && root_.is_object() && wantedKey_) {
      // A repeated key keeps its last value, as a whole-document read does.
      root_[*wantedKey_] = std::move(value);
    }
    return true;
  }

  bool open(json emptyContainer) {
    keep(std::move(emptyContainer));
    ++depth_;
    return true;
  }

  bool close() {
    --depth_;
    return true;
  }

  std::initializer_list<std::string_view> keys_;
  json root_;
  int depth_ = 0;
  std::optional<std::string> wantedKey_;
};

} // namespace

bool withinReaderLimits(std::string_view bytes) {
  // Exact for every valid document, and for the valid beginning of an invalid one, which is all the
  // reader gets through before it gives up.
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : bytes) {
    if (c == '\0') {
      return false;
    }
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxNesting) {
        return false;
      }
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

std::optional<json> parse(std::string_view bytes) {
  if (!withinReaderLimits(bytes)) {
    return std::nullopt;
  }
  json document = json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded()) {
    return std::nullopt;
  }
  return document;
}

std::optional<json> parseTopLevelMembers(std::string_view bytes,
                                         std::initializer_list<std::string_view> keys) {
  if (!withinReaderLimits(bytes)) {
    return std::nullopt;
  }
  TopLevelReader reader(keys);
  if (!json::sax_parse(bytes.begin(), bytes.end(), &reader, json::input_format_t::json, /*strict=*/true)) {
    return std::nullopt;
  }
  return reader.take();
}

} // namespace norvale::json_document
