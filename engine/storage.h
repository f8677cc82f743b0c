#pragma once
#include <filesystem>

namespace velkora {

// The user data folder where every save file lives.
class Storage {
public:
    // VELKORA_TEST_DATA when set (created, nothing copied into it); else the per-user folder, into
    // which the four cloud-save files beside the executable are copied when it lacks them.
    static std::filesystem::path folder();
    // The per-user folder, whatever VELKORA_TEST_DATA says.
    static std::filesystem::path user_folder();
    static bool test_data_active();
};

} // namespace velkora
