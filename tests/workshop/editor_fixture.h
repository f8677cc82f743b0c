#pragma once
// An editor model over the packed rules and roster, with its library in a folder of its own and
// a shell stand-in that records what the save asked of it.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/data.h"
#include "engine/layout_store.h"
#include "workshop/layout_editor.h"

namespace velkora::test {

inline const MatchData& packed_data() {
    static MatchData data = [] {
        MatchData d;
        d.load_all();
        return d;
    }();
    return data;
}

inline std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class EditorTest : public ::testing::Test {
public:
    void SetUp() override {
        std::random_device rd;
        folder = std::filesystem::temp_directory_path() / ("velkora-workshop-" + std::to_string(rd()));
        std::filesystem::create_directories(folder);
        ::setenv("VELKORA_TEST_DATA", folder.c_str(), 1);
        LayoutEditor::Host host;
        host.data = &packed_data();
        host.can_edit_official = [this] { return may_edit; };
        host.refresh_access = [this](std::function<void()> done) {
            ++access_checks;
            if (answer_access)
                done();
            else
                pending_access = done;
        };
        host.draw_frame = [this] { ++frames; };
        host.saved = [this](const std::string& id) { saved_ids.push_back(id); };
        host.library = library();
        host.user_folder = folder;
        editor = std::make_unique<LayoutEditor>(host);
    }
    void TearDown() override {
        editor.reset();
        ::unsetenv("VELKORA_TEST_DATA");
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::filesystem::path library() const { return folder / "layouts-personnels.json"; }
    // The first packed layout, as the shell lists it: official.
    static json packed_official() {
        MatchData d;
        json l = d.read_json("data/layouts.json")["layouts"][0];
        l["official"] = true;
        return LayoutStore::prepare(l);
    }
    // Places an obstacle of `tool` at (x, y) with the editor's own placing.
    void put(const std::string& tool, double x, double y) {
        editor->tool = tool;
        ASSERT_TRUE(editor->place({x, y}));
    }

    std::filesystem::path folder;
    std::unique_ptr<LayoutEditor> editor;
    bool may_edit = false;
    bool answer_access = true;
    std::function<void()> pending_access;
    int access_checks = 0;
    int frames = 0;
    std::vector<std::string> saved_ids;
};

} // namespace velkora::test
