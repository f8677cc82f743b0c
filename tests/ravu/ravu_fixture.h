/*
 * Gives a club test four data files copied from the source tree and an empty user folder, both
 * under the system's temporary directory. SetUp points the program at them through set_packed_dir
 * and VELKORA_TEST_DATA, and TearDown undoes both before deleting the folders. The helpers in
 * between read and write the catalogue copy and the save file, so a test can prepare files first
 * and then build a club from them. The environment variable belongs to the whole process, so two
 * such tests cannot share one process at the same time.
 */
#pragma once
// A private packed data folder and user data folder for club tests.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/data.h"
#include "platform/files/save_file.h"
#include "ravu/ravu.h"

namespace velkora::test {

using json = nlohmann::json;
namespace fs = std::filesystem;

// Two random numbers in the name keep test processes that run side by side out of each other's
// folders.
inline fs::path temp_dir(const std::string& tag) {
    std::random_device rd;
    auto dir = fs::temp_directory_path() /
               ("velkora-ravu-" + tag + "-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir);
    return dir;
}

inline void write_file(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// A missing file reads as an empty string; the JSON readers below then throw a parse error.
inline std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ClubFolder : public ::testing::Test {
public:
    fs::path packed, user;

    // A derived fixture that overrides this must call it first, because save_path() and the packed
    // data depend on it.
    void SetUp() override {
        packed = temp_dir("packed");
        user = temp_dir("user");
        fs::create_directories(packed / "data");
        for (const char* f : {"regles.json", "roster-source.json", "layouts.json", "catalogue.json"})
            fs::copy_file(fs::path(VELKORA_SOURCE_DIR) / "data" / f, packed / "data" / f);
        set_packed_dir(packed);
        setenv("VELKORA_TEST_DATA", user.c_str(), 1);
        // Cleared here as well as in TearDown, so that no injected fault carries over into a
        // test's saves.
        files::inject_save_fault(std::nullopt);
    }
    void TearDown() override {
        files::inject_save_fault(std::nullopt);
        set_packed_dir({});
        unsetenv("VELKORA_TEST_DATA");
        // With an error code, a folder that cannot be removed does not throw out of TearDown.
        std::error_code ec;
        fs::remove_all(packed, ec);
        fs::remove_all(user, ec);
    }

    std::string save_path() const { return (user / "ravu.json").string(); }
    json catalogue() const { return json::parse(read_file(packed / "data" / "catalogue.json")); }
    // Changes this test's copy only; the source tree's catalogue stays as it is.
    void store_catalogue(const json& c) { write_file(packed / "data" / "catalogue.json", c.dump(1)); }
    void write_save(const json& v, const std::string& suffix = "") {
        write_file(save_path() + suffix, v.dump(1, '\t'));
    }
    json read_save(const std::string& suffix = "") const {
        return json::parse(read_file(save_path() + suffix));
    }

    // A club set up on the save file of this test.
    Ravu club() const {
        // Each call builds a new club from the file on disk, so calling it after a commit works as
        // a reload.
        Ravu r;
        r.setup(save_path());
        return r;
    }
    // A club saved once, so that the file and (after a second save) its backup exist.
    Ravu saved_club(int saves = 1) const {
        Ravu r = club();
        for (int i = 0; i < saves; ++i)
            EXPECT_TRUE(r.save());
        return r;
    }
    std::vector<std::string> starter() const {
        std::vector<std::string> s;
        // The catalogue needs a name here: looping directly over catalogue()["starter"] would
        // leave a reference into a destroyed temporary.
        const json cat = catalogue();
        for (const auto& id : cat["starter"])
            s.push_back(id.get<std::string>());
        return s;
    }
    // Catalogue ids of a league's players that are not starters, in file order.
    std::vector<std::string> league_ids(int league) const {
        std::vector<std::string> out;
        const auto s = starter();
        const json cat = catalogue();
        for (const auto& p : cat["players"])
            if (p["league_required"] == league &&
                std::find(s.begin(), s.end(), p["id"].get<std::string>()) == s.end())
                out.push_back(p["id"].get<std::string>());
        return out;
    }
};

} // namespace velkora::test
