#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

// The one way the update code reads JSON that came from a file or the network. The reader
// underneath takes a NUL byte for the end of its input and spends memory on every level of
// nesting, so bytes reach it only within limits that valid documents of ours never come near.
namespace norvale::json_document {

// Arrays and objects nested deeper than this are not read.
inline constexpr int kMaxNesting = 64;

// No NUL byte anywhere (valid JSON has none, not even inside a string) and nesting at most
// kMaxNesting deep.
bool withinReaderLimits(std::string_view bytes);

// The whole of bytes as one JSON value: nothing may follow it but white space, and text must be
// UTF-8 without malformed sequences. None when bytes are not such a document or not within the
// reader's limits.
std::optional<nlohmann::json> parse(std::string_view bytes);

// Like parse, but only the named members of a top-level object are kept, each as read, except that
// an array or object among them is kept as an empty one of its kind; everything else is checked
// and dropped while reading. A document that is not an object reads as an empty value of its own
// kind. A document of which little is wanted then costs little more memory than its own bytes.
std::optional<nlohmann::json> parseTopLevelMembers(std::string_view bytes,
                                                   std::initializer_list<std::string_view> keys);

} // namespace norvale::json_document
