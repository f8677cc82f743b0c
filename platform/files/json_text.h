#pragma once
// JSON text read from files: a nesting bound checked before parsing, since a value nested tens of
// thousands of levels deep parses but overflows the stack of every later copy, check or dump.
#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velkora::files {

// Deeper than any file the game writes (a club save nests about ten levels).
constexpr int MAX_JSON_DEPTH = 64;

// Byte offset of the bracket that opens level max_depth + 1, or npos when the text stays within.
std::size_t too_deep_at(std::string_view text, int max_depth = MAX_JSON_DEPTH);

// The parsed value, or a discarded value when the text does not parse or nests too deep.
nlohmann::json parse_json(std::string_view text, int max_depth = MAX_JSON_DEPTH);

} // namespace velkora::files
