#pragma once
// Small checks and readers over cold JSON records: numbers read back from a file are reals, texts
// are UTF-8 and lengths count characters (code points).
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velkora::jr {

using json = nlohmann::json;

// A number that is finite (integers always are).
bool finite(const json& v);
// A finite number equal to its integer part.
bool integral(const json& v);
// The integer part of a finite number (clamped to +-1e15), else `fallback`.
std::int64_t int_part(const json& v, std::int64_t fallback = 0);
// A finite number as a double, else `fallback`.
double number(const json& v, double fallback = 0.0);
// The value of `key` in an object, or a null value (never throws, never inserts).
const json& at(const json& obj, std::string_view key);
bool has(const json& obj, std::string_view key);
// A text value, else `fallback`.
std::string text(const json& v, const std::string& fallback = "");
// True when the value is exactly the boolean true.
bool is_true(const json& v);
bool is_text(const json& v);
bool is_map(const json& v);
bool is_list(const json& v);

// UTF-8 helpers.
std::size_t length(std::string_view s); // in code points
std::string cut(std::string_view s, std::size_t chars);
std::string trim(std::string_view s); // white space at both ends
bool starts_with(std::string_view s, std::string_view prefix);
bool list_has(const json& list, const json& value);

// Whole-number texts for French messages and keys.
std::string str(std::int64_t v);

} // namespace velkora::jr
