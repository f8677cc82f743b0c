// Emotes: the picker, the banner of a received emote and the face badge.
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include "engine/simulation.h"
#include "platform/qt/capture.h"
#include "platform/qt/logical.h"
#include "shell/match/emote_badge.h"
#include "shell/match/match_emotes.h"
#include "shell/menu_button.h"
#include "shell/match/touch_match_screen.h"
#include "touch_fixture.h"

namespace velkora::test {
namespace {

using json = nlohmann::json;

// Compared with the feed as a whole string, so the accents and the typographic apostrophe must
// match too.
const std::string WAIT = "Attends quelques secondes avant un nouveau clin d’œil.";

// Accepts a null root, so game->modal can be passed even when no modal is open. The text must
// match exactly, and the first match is returned.
MenuButton* find(QWidget* root, const QString& text) {
    if (!root) return nullptr;
    for (MenuButton* b : root->findChildren<MenuButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// Looks only at direct children of scene_ui. The pointers are plain ones, so a test that expects a
// banner to be deleted holds it in a QPointer.
std::vector<QWidget*> banners(Main& g) {
    std::vector<QWidget*> out;
    for (QWidget* w :
         g.scene_ui->findChildren<QWidget*>(QStringLiteral("MatchEmote"), Qt::FindDirectChildrenOnly))
        out.push_back(w);
    return out;
}

class EmoteTest : public ShellTest {
protected:
    // The returned reference belongs to game->sim and is valid only as long as that match exists.
    Simulation& start() {
        make({"--qa=match"});
        game->start_match(false);
        return *game->sim->simulation();
    }
    // The cap of 4000 steps ends the loop if the phase never comes. ASSERT_EQ needs a void
    // function and returns only from this helper, so the calling test carries on after a failure
    // here.
    void run_to(Simulation& s, const char* phase) {
        for (int i = 0; i < 4000 && s.phase != phase; ++i)
            s.step(Main::STEP);
        ASSERT_EQ(s.phase, phase);
    }
    // Presses the picker's button for `code`; true when it was there.
    bool send(const char* code) {
        MatchEmotes::picker(*game);
        // `code` must be one from the emote table, as the entry is used without a check.
        const EmoteEntry* e = Emotes::find(code);
        MenuButton* b = find(game->modal, QString::fromUtf8(e->text));
        // The result tells only whether the button existed. Whether the emote was accepted shows
        // in the modal, the feed and the simulation's events.
        if (!b) return false;
        b->click();
        pump();
        return true;
    }
    // Counts only team 0's emotes. An event without a team reads as -1 and one without a code as
    // an empty string, so neither matches.
    int emote_events(const char* code) {
        int n = 0;
        for (const json& e : game->sim->events())
            if (e.value("type", "") == "emote" && e.value("code", "") == code && e.value("team", -1) == 0)
                ++n;
        return n;
    }
};

TEST_F(EmoteTest, OneEmoteEveryEightSecondsAndAFreshOneEachPoint) {
    Simulation& s = start();
    ASSERT_EQ(s.phase, "prep");
    MatchEmotes::picker(*game);
    ASSERT_TRUE(game->modal);
    // Walks the whole table, so an emote added there without a button or badge fails here.
    for (const EmoteEntry& e : EMOTES) {
        MenuButton* b = find(game->modal, QString::fromUtf8(e.text));
        ASSERT_NE(b, nullptr) << e.code;
        const auto* badge = b->findChild<EmoteBadge*>();
        ASSERT_NE(badge, nullptr);
        EXPECT_EQ(badge->code(), QString::fromUtf8(e.code));
        // The badge lies on top of its button. Without this attribute it would receive the clicks
        // made on it in the button's place.
        EXPECT_TRUE(badge->testAttribute(Qt::WA_TransparentForMouseEvents));
    }
    ASSERT_NE(find(game->modal, QStringLiteral("RETOUR")), nullptr);

    // Accepted: the modal closes and the simulation has the event.
    ASSERT_TRUE(send("gg"));
    EXPECT_FALSE(game->modal);
    EXPECT_EQ(emote_events("gg"), 1);
    // Refused within 8 s: the toast, and the modal stays.
    ASSERT_TRUE(send("ready"));
    EXPECT_TRUE(game->modal);
    ASSERT_FALSE(game->feed.empty());
    EXPECT_EQ(game->feed.front(), WAIT);
    EXPECT_EQ(emote_events("ready"), 0);
    find(game->modal, QStringLiteral("RETOUR"))->click();
    pump();
    EXPECT_FALSE(game->modal);

    // Outside preparation there is no picker.
    ASSERT_TRUE(game->issue("ready"));
    run_to(s, "live");
    MatchEmotes::picker(*game);
    EXPECT_FALSE(game->modal);
    // The next point: its first emote goes through at once.
    const int point = s.point_number;
    ASSERT_TRUE(game->issue("forfeit"));
    for (int i = 0; i < 600 && !(s.phase == "prep" && s.point_number > point); ++i) {
        // A finished point waits in "point_end" until next_point() is called, so stepping alone
        // would not be enough to reach the next preparation.
        if (s.phase == "point_end") s.next_point();
        s.step(Main::STEP);
    }
    ASSERT_EQ(s.phase, "prep");
    // Emptied so that the check below sees only messages caused by this emote.
    game->feed.clear();
    ASSERT_TRUE(send("wink"));
    EXPECT_FALSE(game->modal);
    EXPECT_TRUE(game->feed.empty());
    EXPECT_EQ(emote_events("wink"), 1);
}

TEST_F(EmoteTest, TheNewestBannerShowsForThreeSecondsInPreparationOnly) {
    Simulation& s = start();
    // Fed straight to the dispatcher, which lets the test show an emote of team 1 without that
    // team sending one.
    game->dispatch_event({{"type", "emote"}, {"team", 1}, {"code", "wink"}});
    ASSERT_EQ(banners(*game).size(), 1u);
    // QPointer turns null when the widget is destroyed, so the replacement below can be checked
    // without touching freed memory.
    QPointer<QWidget> first = banners(*game)[0];
    // In logical coordinates the top is 900 - 239 = 661, so the banner covers x 54 to 396 and y
    // 661 to 697.
    EXPECT_EQ(Logical::rect(first), QRectF(54, 900 - 239, 342, 36));
    EXPECT_EQ(first->findChild<QLabel*>()->text(), QStringLiteral("ADVERSE · ON VOUS ATTEND…"));
    EXPECT_EQ(first->findChild<EmoteBadge*>()->code(), QStringLiteral("wink"));

    // A newer emote replaces it; unknown or malformed codes change nothing.
    game->dispatch_event({{"type", "emote"}, {"team", 0}, {"code", "gg"}});
    // An unknown code, a code that is a number and an event with neither team nor code. None may
    // throw or remove the "gg" banner.
    for (const json& bad : {json{{"type", "emote"}, {"team", 1}, {"code", "boo"}},
                            json{{"type", "emote"}, {"team", 1}, {"code", 3}}, json{{"type", "emote"}}})
        game->dispatch_event(bad);
    EXPECT_FALSE(first);
    auto now = banners(*game);
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0]->findChild<QLabel*>()->text(), QStringLiteral("NOUS · BIEN JOUÉ !"));

    // Freed by its own timer after 3 s.
    QPointer<QWidget> second = now[0];
    auto* timer = second->findChild<QTimer*>(QStringLiteral("MatchEmoteTimer"));
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 3000);
    // Setting the interval of a running QTimer restarts it with the new value, so the banner
    // expires almost at once. The real 3000 ms had to be checked before this.
    timer->setInterval(1);
    // Waits at most 50 times 5 ms and stops as soon as the banner is gone.
    for (int i = 0; i < 50 && second; ++i) {
        QTest::qWait(5);
        pump();
    }
    EXPECT_FALSE(second);

    // Once the countdown has begun no banner shows.
    ASSERT_TRUE(game->issue("ready"));
    ASSERT_EQ(s.phase, "countdown");
    game->dispatch_event({{"type", "emote"}, {"team", 1}, {"code", "ready"}});
    EXPECT_TRUE(banners(*game).empty());
}

// The badge drawn ten times larger; `ink` at a point of its 34 x 34 frame.
class BadgeImage {
public:
    explicit BadgeImage(const char* code) : image_(340, 340, QImage::Format_ARGB32) {
        // A new QImage has undefined pixels, and the white ground is what keeps unpainted points
        // from counting as ink.
        image_.fill(Qt::white);
        // The badge is a widget, so a QApplication must exist even though the drawing test uses no
        // game fixture.
        EmoteBadge badge{QString::fromUtf8(code)};
        QPainter p(&image_);
        p.scale(10, 10);
        badge.render(&p);
    }
    // Frame units are multiplied by ten: (23.5, 13.2) reads pixel (235, 132). Only a dark red
    // channel counts, so both the white ground (0xff) and the face colour (also 0xff) are not ink.
    bool ink(double x, double y) const { return qRed(image_.pixel(int(x * 10), int(y * 10))) < 0x60; }
    bool face(double x, double y) const {
        // An exact colour match, so the sampled point must lie well inside the face, away from
        // edges where colours may blend.
        return image_.pixel(int(x * 10), int(y * 10)) == qRgb(0xff, 0xcf, 0x72);
    }

private:
    QImage image_;
};

TEST(EmoteBadgeDrawing, WinkAndChallengeChangeTheFace) {
    struct Case {
        const char* code;
        bool right_eye_top; // the round right eye reaches above the wink line
        bool smile_bottom;  // the smile's lowest point
        bool straight_mouth;
    };
    const Case cases[] = {{"ready", true, true, false},
                          {"gg", true, true, false},
                          {"wink", false, true, false},
                          {"challenge", true, false, true}};
    for (const Case& c : cases) {
        const BadgeImage img(c.code);
        SCOPED_TRACE(c.code);
        EXPECT_TRUE(img.ink(12, 13)); // left eye
        // Holds for the wink too, whose closed eye is a line through this point. The sample 1.8
        // units higher is what tells it from a round eye.
        EXPECT_TRUE(img.ink(23.5, 13.2));
        EXPECT_EQ(img.ink(23, 11.4), c.right_eye_top);
        EXPECT_EQ(img.ink(17, 25), c.smile_bottom);
        EXPECT_EQ(img.ink(17.5, 22), c.straight_mouth);
        EXPECT_TRUE(img.face(17, 5));
        EXPECT_FALSE(img.face(1, 1)); // outside the disc
    }
}

// The picker and the banner over the real match screen; the banner comes from the frame loop.
class EmotesOnScreen : public TouchMatchTest {};

TEST_F(EmotesOnScreen, APickedEmoteComesBackAsTheBanner) {
    open_match(false);
    // Without this variable `snap` returns at once, and the test writes no images and runs no
    // extra frames.
    const char* dir = std::getenv("VELKORA_MATCH_CAPTURES");
    auto snap = [&](const char* name) {
        if (!dir) return;
        pump();
        frame(0.02);
        pump();
        Capture::save_png(Capture::grab(game->window()), QString::fromUtf8(dir) + "/" + name + ".png");
    };
    MatchEmotes::picker(*game);
    snap("emote-picker");
    MenuButton* b = find(game->modal, QStringLiteral("À VOUS DE JOUER !"));
    ASSERT_NE(b, nullptr);
    b->click();
    pump();
    EXPECT_FALSE(game->modal);
    // Nothing is dispatched by hand here: the frame has to take the event from the simulation and
    // raise the banner itself.
    frame(0.02);
    auto now = banners(*game);
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0]->findChild<QLabel*>()->text(), QStringLiteral("NOUS · À VOUS DE JOUER !"));
    snap("emote-banner");
}

} // namespace
} // namespace velkora::test
