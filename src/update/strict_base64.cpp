/*
 * Decodes base64 through a table built at compile time that maps each byte to its six-bit value or
 * to kInvalid. The first invalid character drops the whole result, so no partial output is
 * returned.
 */
#include "update/strict_base64.h"

#include <array>
#include <cstdint>

namespace norvale {

namespace {

constexpr std::int8_t kInvalid = -1;

constexpr std::array<std::int8_t, 256> makeTable() {
  std::array<std::int8_t, 256> table{};
  table.fill(kInvalid);
  constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i) {
    table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
  }
  return table;
}

constexpr auto kTable = makeTable();

} // namespace

std::optional<QByteArray> decodeStrictBase64(std::string_view text) {
  if (text.size() % 4 != 0) {
    return std::nullopt;
  }
  std::size_t padding = 0;
  if (!text.empty() && text.back() == '=') {
    // The text holds at least four characters here, so the index cannot wrap.
    padding = text[text.size() - 2] == '=' ? 2 : 1;
  }
  const std::size_t digits = text.size() - padding;

  QByteArray out;
  out.reserve(static_cast<qsizetype>(text.size() / 4 * 3));
  std::uint32_t buffer = 0;
  int bits = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    const std::int8_t value = kTable[static_cast<unsigned char>(text[i])];
    if (value == kInvalid) {
      return std::nullopt; // "=" in the middle lands here as well
    }
    buffer = (buffer << 6) | static_cast<std::uint32_t>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      // "QQ==" yields 16 and 16, so buffer is 1040 with 12 bits; 1040 >> 4 is 65, "A". The mask
      // cuts off bits already written.
      out.append(static_cast<char>((buffer >> bits) & 0xFF));
    }
  }
  return out;
}

} // namespace norvale
