/*
 * Checks how saved preferences are judged, loaded and written back. The first two tests call
 * Preferences directly: valid() accepts or refuses a parsed record as a whole, and apply() then
 * brings single values into range. The PreferenceFiles tests go through a running Main instead.
 * They put profil.json, its .bak copy and menu-music.cfg in the data folder before make(), because
 * start-up reads them, then look at Main's fields or at what save_preferences() left on disk.
 */
#include <fstream>

#include "platform/files/save_file.h"
#include "shell/preferences.h"
#include "shell_fixture.h"

namespace velkora::test {
namespace {

void write(const std::filesystem::path& p, const std::string& text) {
    // The stream is a temporary, so the file is flushed and closed when this statement ends and
    // can be read at once. Binary mode keeps "\n" as a single byte on any platform.
    std::ofstream(p, std::ios::binary) << text;
}

std::string read(const std::filesystem::path& p) {
    std::string s;
    files::read_text(p, s);
    return s;
}

TEST(PreferencesRecord, RejectedAsAWhole) {
    const std::vector<std::string> rejected = {
        "",
        "not json",
        "[1, 2]",
        R"({"volume": "0.5"})",
        R"({"level": true})",
        R"({"layout": null})",
        R"({"match_format": "2"})",
        R"({"profile": 3})",
        R"({"profile": {"wins": "4"}})",
    };
    for (const std::string& text : rejected) {
        // With exceptions turned off, text that does not parse gives a discarded value instead of
        // throwing. The first two entries stop there; the others parse, so valid() has to refuse
        // them.
        const json j = json::parse(text, nullptr, false);
        EXPECT_FALSE(!j.is_discarded() && Preferences::valid(j)) << text;
    }
    // Not every wrong type sinks the record: "muted" may hold a string, and a profile may lack all
    // its counters.
    EXPECT_TRUE(Preferences::valid(json::parse(R"({"volume": 0.2, "muted": "yes", "profile": {}})")));
}

TEST(PreferencesRecord, NormalisedKeyByKey) {
    struct Case {
        const char* text;
        std::function<void(const PreferenceState&)> check;
    };
    // Out-of-range numbers are clamped and fractions cut off, so level 1.9 gives 1. 1e300 does not
    // fit an int, so it must be limited before it is converted. A match format of 3 falls back to
    // 4.
    const std::vector<Case> cases = {
        {R"({"volume": 3})", [](const PreferenceState& s) { EXPECT_EQ(s.volume, 1.0); }},
        {R"({"volume": -1})", [](const PreferenceState& s) { EXPECT_EQ(s.volume, 0.0); }},
        {R"({"level": -1})", [](const PreferenceState& s) { EXPECT_EQ(s.level, 0); }},
        {R"({"level": 1.9})", [](const PreferenceState& s) { EXPECT_EQ(s.level, 1); }},
        {R"({"level": 1e300})", [](const PreferenceState& s) { EXPECT_EQ(s.level, 2); }},
        {R"({"layout": 99})", [](const PreferenceState& s) { EXPECT_EQ(s.selected_layout, 4); }},
        {R"({"match_format": 3})", [](const PreferenceState& s) { EXPECT_EQ(s.match_format, 4); }},
        {R"({"match_format": 2})", [](const PreferenceState& s) { EXPECT_EQ(s.match_format, 2); }},
        {R"({"match_counted": "true"})", [](const PreferenceState& s) { EXPECT_FALSE(s.match_counted); }},
        {R"({"match_counted": true})", [](const PreferenceState& s) { EXPECT_TRUE(s.match_counted); }},
        {R"({"muted": 1})", [](const PreferenceState& s) { EXPECT_FALSE(s.muted); }},
        {R"({"layout_id": 7})", [](const PreferenceState& s) { EXPECT_EQ(s.preferred_layout_id, ""); }},
        {R"({"profile": {"matches": -4, "wins": 2.7}})",
         [](const PreferenceState& s) {
             // -4 is raised to 0, 2.7 is cut to 2, and the counter absent from the text is filled
             // in as 0.
             EXPECT_EQ(s.profile["matches"], 0);
             EXPECT_EQ(s.profile["wins"], 2);
             EXPECT_EQ(s.profile["best_hits"], 0);
         }},
        {R"({"captain_avatars": {"t1": {"player": "p9", "x": 1}, "t2": {"image": "abc"}, "t3": 4}})",
         [](const PreferenceState& s) {
             // Only "player" survives inside t1; t2 has no player and t3 is not an object, so both
             // entries go.
             EXPECT_EQ(s.captain_avatars, json::parse(R"({"t1": {"player": "p9"}})"));
         }},
    };
    for (const Case& c : cases) {
        PreferenceState s;
        s.match_format = 2; // a file without the key resets it to 4
        // Starting from true means the "true" string case passes only if apply() really writes
        // false.
        s.match_counted = true;
        // With 5 as the last argument, layout 99 ends at 4, the highest index.
        Preferences::apply(json::parse(c.text), s, 5);
        SCOPED_TRACE(c.text);
        c.check(s);
    }
    PreferenceState s;
    s.match_format = 2;
    // An empty record is no no-op: these two fields return to their defaults.
    Preferences::apply(json::object(), s, 5);
    EXPECT_EQ(s.match_format, 4);
    EXPECT_FALSE(s.match_counted);
}

class PreferenceFiles : public ShellTest {};

TEST_F(PreferenceFiles, DamagedFileFallsBackToTheBackup) {
    write(folder / "profil.json", R"({"volume": "0.5"})");
    write(folder / "profil.json.bak", R"({"volume": 0.25, "level": 2, "layout": 1})");
    write(folder / "menu-music.cfg", "on\n"); // anything but exactly "on" is off
    Main& g = make();
    EXPECT_DOUBLE_EQ(g.volume, 0.25);
    EXPECT_EQ(g.level, 2);
    EXPECT_EQ(g.selected_layout, 1);
    EXPECT_FALSE(g.music_enabled);
}

TEST_F(PreferenceFiles, DeeplyNestedFileFallsBackToTheBackup) {
    // The brackets balance and the volume is a proper number, so depth alone is the reason to
    // refuse this file. Code that recurses once per level could run out of stack on it.
    write(folder / "profil.json", R"({"volume": 0.5, "captain_avatars": {"t1": )" + std::string(100000, '[') +
                                      std::string(100000, ']') + "}}");
    write(folder / "profil.json.bak", R"({"volume": 0.25, "level": 2})");
    Main& g = make();
    EXPECT_DOUBLE_EQ(g.volume, 0.25);
    EXPECT_EQ(g.level, 2);
}

TEST_F(PreferenceFiles, BothRejectedKeepsTheDefaults) {
    write(folder / "profil.json", "{broken");
    write(folder / "profil.json.bak", R"({"profile": []})");
    Main& g = make();
    // The default volume comes from the game's rules, not from a constant.
    EXPECT_DOUBLE_EQ(g.volume, g.data.rules["visuel"]["volume_defaut"].get<double>());
    EXPECT_EQ(g.level, 1);
    EXPECT_EQ(g.match_format, 4);
    EXPECT_TRUE(g.music_enabled);
}

TEST_F(PreferenceFiles, SaveWritesTabIndentedRecordAndKeepsTheValidOneAsBackup) {
    Main& g = make();
    g.volume = 0.3;
    g.match_format = 2;
    g.save_preferences();
    const std::string first = read(folder / "profil.json");
    EXPECT_NE(first.find("\n\t\"volume\": 0.3"), std::string::npos) << first;
    EXPECT_EQ(read(folder / "menu-music.cfg"), "on");
    g.music_enabled = false;
    g.level = 0;
    g.save_preferences();
    // The second save moved the first record into the backup byte for byte before replacing it.
    EXPECT_EQ(read(folder / "profil.json.bak"), first);
    EXPECT_EQ(read(folder / "menu-music.cfg"), "off");
    const json back = Preferences::read_preferences(folder / "profil.json");
    ASSERT_TRUE(back.is_object());
    EXPECT_EQ(back["level"], 0);
    EXPECT_EQ(back["match_format"], 2);
    EXPECT_EQ(back["layout_id"], g.data.layouts[0]["id"]);
    // A damaged current file is not copied over the good backup.
    write(folder / "profil.json", "{broken");
    g.save_preferences();
    EXPECT_EQ(read(folder / "profil.json.bak"), first);
}

TEST_F(PreferenceFiles, TestModeAndNetworkMatchWriteOnlyTheMusicSwitch) {
    Main& g = make({"--qa=menu"});
    g.music_enabled = false;
    g.save_preferences();
    EXPECT_FALSE(std::filesystem::exists(folder / "profil.json"));
    EXPECT_EQ(read(folder / "menu-music.cfg"), "off");
    // The test mode is cleared first, so the network match alone holds back the next save.
    g.qa_mode.clear();
    g.net = std::make_unique<FakeNet>();
    g.save_preferences();
    EXPECT_FALSE(std::filesystem::exists(folder / "profil.json"));
    g.net.reset();
    g.save_preferences();
    EXPECT_TRUE(std::filesystem::exists(folder / "profil.json"));
}

TEST_F(PreferenceFiles, LayoutIdFromThePreferencesSelectsThatLayout) {
    // The layouts are loaded separately because the id must be in the file before make() starts
    // the program.
    const json layouts = [] {
        MatchData d;
        d.load_all();
        return d.layouts;
    }();
    ASSERT_GE(layouts.size(), 3u);
    const std::string id = layouts[2]["id"].get<std::string>();
    // Index 0, the test mode's 1 and the id's position 2 all differ, so the result shows which
    // source won.
    write(folder / "profil.json", json({{"layout", 0}, {"layout_id", id}}).dump());
    Main& g = make({"--qa=varaude-live"});
    EXPECT_EQ(g.selected_layout, 2); // the id wins over the test mode's layout 1
    EXPECT_TRUE(g.preferred_layout_id.empty());
}

} // namespace
} // namespace velkora::test
