#pragma once
// Diagnostic marker lines ("VKC_DIAGNOSTIC "): printed only on Windows, and never while the
// test-data folder is in use.
#include <string>

namespace velkora {

class Diagnostics {
public:
    static bool enabled();
    static void marker(const std::string& stage, const std::string& detail = "");
};

} // namespace velkora
