/*
 * Reads values out of loosely typed JSON without throwing on a wrong type: a reader checks the
 * type first and otherwise returns the caller's fallback, a shared null or false. Because a
 * missing key yields a null value, lookups can be nested and the final reader still ends on its
 * fallback. The text helpers work on UTF-8 bytes but count characters.
 */
#include "ravu/json_rules.h"

#include <cmath>

namespace velkora::jr {

bool finite(const json& v) {
    if (v.is_number_integer() || v.is_number_unsigned()) return true;
    return v.is_number_float() && std::isfinite(v.get<double>());
}

bool integral(const json& v) {
    if (v.is_number_integer() || v.is_number_unsigned()) return true;
    // Infinity must be refused first, since its truncation equals itself. 2.0 passes and 2.5 does
    // not.
    if (!finite(v)) return false;
    const double d = v.get<double>();
    return std::trunc(d) == d;
}

std::int64_t int_part(const json& v, std::int64_t fallback) {
    constexpr double LIMIT = 1e15;
    // Tested before the signed case because is_number_integer is also true for unsigned values; a
    // huge one read as signed would turn negative.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        return u > static_cast<std::uint64_t>(LIMIT) ? static_cast<std::int64_t>(LIMIT)
                                                     : static_cast<std::int64_t>(u);
    }
    if (v.is_number_integer()) {
        const auto i = v.get<std::int64_t>();
        if (i > static_cast<std::int64_t>(LIMIT)) return static_cast<std::int64_t>(LIMIT);
        if (i < -static_cast<std::int64_t>(LIMIT)) return -static_cast<std::int64_t>(LIMIT);
        return i;
    }
    if (!finite(v)) return fallback;
    double d = std::trunc(v.get<double>());
    // Clamped before the cast, since converting a double outside the integer range is undefined.
    // Truncation goes towards zero: -2.7 gives -2.
    if (d > LIMIT) d = LIMIT;
    if (d < -LIMIT) d = -LIMIT;
    return static_cast<std::int64_t>(d);
}

double number(const json& v, double fallback) {
    return finite(v) ? v.get<double>() : fallback;
}

const json& at(const json& obj, std::string_view key) {
    // Static, so the returned reference stays valid after the call.
    static const json null_value;
    if (!obj.is_object()) return null_value;
    auto it = obj.find(key);
    return it == obj.end() ? null_value : *it;
}

bool has(const json& obj, std::string_view key) {
    return obj.is_object() && obj.find(key) != obj.end();
}

std::string text(const json& v, const std::string& fallback) {
    return v.is_string() ? v.get<std::string>() : fallback;
}

bool is_true(const json& v) {
    return v.is_boolean() && v.get<bool>();
}
bool is_text(const json& v) {
    return v.is_string();
}
bool is_map(const json& v) {
    return v.is_object();
}
bool is_list(const json& v) {
    return v.is_array();
}

std::size_t length(std::string_view s) {
    std::size_t n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so "é" counts one although
    // it takes two bytes.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::string cut(std::string_view s, std::size_t chars) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            // Cuts just before the first byte of the character over the limit, so no character is
            // split: "été" cut to 2 keeps the three bytes of "ét".
            if (n == chars) return std::string(s.substr(0, i));
            ++n;
        }
    }
    return std::string(s);
}

std::string trim(std::string_view s) {
    auto space = [](unsigned char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    std::size_t a = 0, b = s.size();
    // On a text of only white space this index reaches the end, the second loop does not run and
    // the result is empty.
    while (a < b && space(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && space(static_cast<unsigned char>(s[b - 1])))
        --b;
    return std::string(s.substr(a, b - a));
}

bool starts_with(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

bool list_has(const json& list, const json& value) {
    if (!list.is_array()) return false;
    // JSON equality compares numbers by value, so 1 matches 1.0, but a number does not match its
    // text.
    for (const auto& e : list)
        if (e == value) return true;
    return false;
}

std::string str(std::int64_t v) {
    return std::to_string(v);
}

} // namespace velkora::jr
