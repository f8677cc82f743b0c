/*
 * Prints one marker line to standard output and flushes it at once, so a reader on a pipe need not
 * wait.
 */
#include "shell/diagnostics.h"

#include <cstdio>

#include "engine/storage.h"

namespace velkora {

bool Diagnostics::enabled() {
#if defined(_WIN32)
    return !Storage::test_data_active();
#else
    return false;
#endif
}

void Diagnostics::marker(const std::string& stage, const std::string& detail) {
    if (!enabled()) return;
    std::printf("VKC_DIAGNOSTIC %s %s\n", stage.c_str(), detail.c_str());
    std::fflush(stdout);
}

} // namespace velkora
