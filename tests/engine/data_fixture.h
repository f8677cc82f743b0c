/*
 * Gives each test built on DataFolder two fresh temporary folders, one holding copies of three
 * JSON files and one left empty for user data. SetUp directs the engine to them through
 * set_packed_dir and an environment variable; that variable belongs to the whole process, so
 * TearDown clears both settings before deleting the folders. In between, a test edits the copies
 * with load and store, leaving the source tree untouched.
 */
#pragma once
// A private copy of the packed data folder that a test may break.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/data.h"

namespace velkora::test {

inline std::filesystem::path temp_dir(const std::string& tag) {
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() / ("velkora-" + tag + "-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    return dir;
}

inline void write_file(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string, which load then rejects with a parse
// exception.
inline std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class DataFolder : public ::testing::Test {
protected:
    std::filesystem::path packed, user;

    void SetUp() override {
        packed = temp_dir("packed");
        user = temp_dir("user");
        std::filesystem::create_directories(packed / "data");
        for (const char* f : {"regles.json", "roster-source.json", "layouts.json"})
            std::filesystem::copy_file(std::filesystem::path(VELKORA_SOURCE_DIR) / "data" / f, packed / "data" / f);
        set_packed_dir(packed);
        setenv("VELKORA_TEST_DATA", user.c_str(), 1);
    }
    void TearDown() override {
        set_packed_dir({});
        unsetenv("VELKORA_TEST_DATA");
        std::error_code ec;
        // With the error code, a failed deletion does not throw out of TearDown.
        std::filesystem::remove_all(packed, ec);
        std::filesystem::remove_all(user, ec);
    }
    nlohmann::json load(const char* file) {
        return nlohmann::json::parse(read_file(packed / "data" / file));
    }
    void store(const char* file, const nlohmann::json& value) { write_file(packed / "data" / file, value.dump(1)); }
    std::string path_of(const char* file) { return (packed / "data" / file).string(); }
};

} // namespace velkora::test
