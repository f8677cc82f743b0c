#pragma once
// The check of texts received from the online club service: no control characters, no U+FFFD and
// no pairs that UTF-8 text read as a single-byte character set produces.
#include <string_view>

namespace velkora {

class TextIntegrity {
public:
    static bool valid(std::string_view text);
};

} // namespace velkora
