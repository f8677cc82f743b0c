#pragma once
// Career records for the league screen tests: the user's results by a pattern, and AI matches
// that are all drawn except those of one strong and one weak team, so every table is known in
// advance.
#include <cstdlib>
#include <fstream>
#include <string>

#include "ravu/progression.h"
#include "screens_fixture.h"
#include "shell/scroll_list.h"

namespace velkora::test {

// `pattern` gives the user's result of each match ('w' 2–0, 'd' 1–1, 'l' 0–2), repeated when
// shorter than `count`; the AI team at position `strong` wins all its AI matches 2–0, the one at
// `weak` loses them 0–2.
inline json career(int league, int season, int count, const std::string& pattern = "w", int strong = -1,
                   int weak = -1) {
    json c = Progression::blank(league, season);
    const int per = Progression::per_round(c);
    for (int k = 0; k < count; ++k) {
        const char r = pattern[static_cast<std::size_t>(k) % pattern.size()];
        const json score =
            r == 'w' ? json::array({2, 0}) : (r == 'd' ? json::array({1, 1}) : json::array({0, 2}));
        c["results"].push_back({{"id", "t" + std::to_string(k)},
                                {"winner", r == 'w' ? 0 : (r == 'd' ? -1 : 1)},
                                {"score", score}});
    }
    for (int round = 0; round < std::min(5, count / per); ++round)
        for (int a = 0; a < per; ++a)
            for (int b = a + 1; b < per; ++b) {
                const bool a_wins = a == strong || (b == weak && b != strong);
                const bool b_wins = b == strong || (a == weak && a != strong);
                const json score =
                    a_wins ? json::array({2, 0}) : (b_wins ? json::array({0, 2}) : json::array({1, 1}));
                c["ai_results"].push_back({{"round", round}, {"a", a}, {"b", b}, {"score", score}});
            }
    return c;
}

class CareerTest : public ScreensTest {
protected:
    // Puts a career in the active slot and saves the club.
    void use(const json& c, bool notice = false) {
        game->ravu.state["career"] = c;
        game->ravu.state["season_notice_pending"] = notice;
        ASSERT_TRUE(game->ravu.save());
    }
    json saved_club() {
        std::ifstream in(game->ravu.path);
        return json::parse(in, nullptr, false);
    }
    // The texts of the labels below `root`, in creation order.
    static std::vector<std::string> texts(QWidget* root, const QString& object_name = {}) {
        std::vector<std::string> out;
        if (!root) return out;
        for (QLabel* l : root->findChildren<QLabel*>())
            if (object_name.isEmpty() || l->objectName() == object_name)
                out.push_back(l->text().toStdString());
        return out;
    }
    // With VELKORA_RESULT_CAPTURES=DIR the window is saved as DIR/<name>.png.
    void capture(const char* name) {
        const char* dir = std::getenv("VELKORA_RESULT_CAPTURES");
        if (!dir || !*dir) return;
        frames(1);
        game->window()->grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
    }
    bool has_text(const char* text) {
        return game->modal && find_label(game->modal, QString::fromUtf8(text));
    }
};

} // namespace velkora::test
