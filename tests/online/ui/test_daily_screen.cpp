// The daily screen, the reward popups and the blocker on a main object with the online screens
// installed, against the local test game API.
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <fstream>

#include "api_process.h"
#include "online/liveops_controller.h"
#include "online/net_settings.h"
#include "online/ui/daily_rewards_ui.h"
#include "online/ui/liveops_blocker.h"
#include "online/ui/online_services_ui.h"
#include "online/ui/overlay_layer.h"
#include "online/ui/reward_feedback.h"
#include "platform/qt/canvas.h"
#include "shell/menu_button.h"
#include "shell_fixture.h"

namespace velkora::test {
namespace {

using json = nlohmann::json;

class DailyScreen : public ShellTest {
protected:
    // A fatal assertion in SetUp makes GoogleTest skip the test body, so no test here runs without
    // its API server. TearDown still runs in that case.
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(server.start());
    }
    // The base teardown comes first, then the API origin is put back. The origin goes through a
    // static call and not through the game object, so ending the game does not reset it for the
    // next test in this process.
    void TearDown() override {
        ShellTest::TearDown();
        NetSettings::set_game_api_origin("");
    }
    // The order matters: the session file is written first, then the main object is made, the
    // screens are installed, and start() comes last. The origin in the session file is the same
    // one as on the command line, and the user id is the one that the server gave when it seeded
    // the account.
    Main& started(bool signed_in) {
        if (signed_in) {
            const std::string id = server.seed({{"handle", "zoe"}, {"password", "mot-de-passe"}, {"consent", true}});
            const std::string token = server.login("zoe", "mot-de-passe");
            // The stream is a temporary, so it is flushed and closed at the end of this statement,
            // before make() runs.
            std::ofstream(folder / "online-session.json")
                << json{{"token", token}, {"user", {{"id", id}, {"handle", "zoe"}}}, {"origin", server.origin()}}.dump();
        }
        Main& g = make({"--api-origin=" + server.origin()}, false);
        OnlineServicesUi::install(g);
        g.start();
        settle();
        return g;
    }
    // Turns the event loop and the game's frames until the condition holds. The limit is in real
    // milliseconds, while each turn moves the game on by 0.016 s whatever time it took. The
    // condition is checked once more on return, so one that came true in the last turn still
    // counts.
    bool wait(const std::function<bool()>& done, int ms = 15000) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            // processEvents() alone does not carry out deleteLater() when no event loop is
            // running. Without this line, replaced widgets would stay in the tree and the searches
            // by name could find them.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            frame(0.016);
        }
        return done();
    }
    // The result of the wait is dropped: if calls are still out after 5 s, the test goes on and a
    // later expectation has to catch it.
    void settle() {
        wait([&] { return game->online->api_busy() == 0; }, 5000);
        pump();
    }
    // Gives the first match that would be visible if the window were shown, so it does not depend
    // on a window really being on screen. Hidden widgets of the same name are skipped, and null
    // means that none is left.
    template <class T = QWidget>
    T* named(const char* name) {
        for (T* w : game->canvas()->findChildren<T*>(QString::fromLatin1(name)))
            if (w->isVisibleTo(game->window())) return w;
        return nullptr;
    }
    std::vector<QWidget*> all(const char* name) {
        std::vector<QWidget*> out;
        for (QWidget* w : game->canvas()->findChildren<QWidget*>(QString::fromLatin1(name)))
            if (w->isVisibleTo(game->window())) out.push_back(w);
        return out;
    }
    // Compares the whole text of each label, not a part of it. Unlike named(), it also counts
    // hidden labels.
    bool has_text(QWidget* root, const QString& text) {
        for (QLabel* l : root->findChildren<QLabel*>())
            if (l->text() == text) return true;
        return false;
    }
    // The screen once the state is in.
    QWidget* opened() {
        // ASSERT_TRUE cannot be used in a function that returns a value, hence EXPECT_TRUE. The
        // wait ends on either card, so the caller must check which of the two came.
        EXPECT_TRUE(game->open("daily"));
        wait([&] { return named("GiftCard") || named("TroubleCard"); });
        return game->modal;
    }
    ApiProcess server;
};

TEST_F(DailyScreen, SignedOutItInvitesToTheLoginOnlyWhereThePageExists) {
    started(false);
    ASSERT_TRUE(game->open("daily"));
    ASSERT_NE(game->modal, nullptr);
    EXPECT_TRUE(has_text(game->modal, QStringLiteral("Tes cadeaux du jour")));
    EXPECT_TRUE(has_text(game->modal, QStringLiteral("Connecte ton compte pour retrouver tes cadeaux sur PC et Android.")));
    auto* login = named<MenuButton>("LoginButton");
    ASSERT_NE(login, nullptr);
    // Nothing is registered under "online" yet, so the button is there but cannot be pressed.
    EXPECT_FALSE(login->isEnabled());
    json asked;
    game->openers["online"] = [&](const json& args) { asked = args; };
    ASSERT_TRUE(game->open("daily"));
    login = nullptr;
    // Keeps the last match, because the button of the screen just replaced may still be in the
    // tree: no events have been run since.
    for (QWidget* w : all("LoginButton"))
        login = static_cast<MenuButton*>(w);
    ASSERT_NE(login, nullptr);
    ASSERT_TRUE(login->isEnabled());
    emit login->activated();
    EXPECT_EQ(game->modal, nullptr);
    EXPECT_EQ(asked.value("section", ""), "account");
    // The home gift tile signed out: the popup asks for the login.
    game->show_menu();
    ASSERT_TRUE(game->open("daily_claim"));
    ASSERT_NE(game->reward_receipt, nullptr);
    EXPECT_TRUE(has_text(game->reward_receipt, QString::fromUtf8(LiveopsController::SIGNED_OUT)));
}

TEST_F(DailyScreen, EveryCardOfTheState) {
    started(true);
    QWidget* m = opened();
    ASSERT_NE(named("GiftCard"), nullptr);
    auto* gift = named<MenuButton>("GiftButton");
    EXPECT_EQ(gift->text(), QStringLiteral("Récupérer mes 50 crédits"));
    EXPECT_TRUE(gift->isEnabled());
    EXPECT_EQ(all("DayCell").size(), 7u);
    EXPECT_EQ(all("ChallengeCard").size(), 2u);
    EXPECT_TRUE(has_text(m, QStringLiteral("Nouveaux cadeaux à minuit · heure de Paris")));
    EXPECT_EQ(named<QLabel>("MatchesCount")->text(), QStringLiteral("0 / 5 matchs terminés"));

    // A claimed day with a challenge past its target, a coupon without colours and claiming closed.
    json s = server.api("GET", "/account/daily", nullptr, server.login("zoe", "mot-de-passe")).json();
    // The changes are made to a real answer of the server, so the fields not touched here keep
    // valid values.
    s["daily_claimed"] = true;
    s["week_claims"][0] = true;
    // The count is above the target on purpose: 7 of 5 must show as "5 / 5" with a bar share of
    // 1.0, not 1.4. The tags in the name check that it is shown letter by letter and not as rich
    // text. The 6 matches below are capped in the same way, to "5 / 5".
    s["challenges"] = json::array({{{"source", "événement"}, {"name", "<b>Sept</b>"}, {"count", 7}, {"target", 5},
                                    {"claimed", true}, {"credits", 30}}});
    s["coupons"] = json::array({"2026-W52"});
    s["matches"] = 6;
    server.fault("/account/daily", "json", {{"body", s}});
    m = opened();
    gift = named<MenuButton>("GiftButton");
    EXPECT_EQ(gift->text(), QStringLiteral("Cadeau récupéré ✓"));
    EXPECT_FALSE(gift->isEnabled());
    EXPECT_EQ(named<QWidget>("DailyBadge")->property("icon").toString(), QStringLiteral(":/velkora/claimed.svg"));
    EXPECT_EQ(named<QLabel>("ChallengeCount")->text(), QStringLiteral("5 / 5"));
    EXPECT_EQ(named<QLabel>("ChallengeName")->textFormat(), Qt::PlainText);
    EXPECT_TRUE(has_text(m, QStringLiteral("DÉFI ÉVÉNEMENT")));
    EXPECT_TRUE(has_text(m, QStringLiteral("Validé ✓")));
    EXPECT_EQ(named("ChallengeCard")->findChild<QWidget*>(QStringLiteral("ProgressBar"))->property("share").toDouble(), 1.0);
    EXPECT_EQ(named<QLabel>("MatchesCount")->text(), QStringLiteral("5 / 5 matchs terminés"));
    EXPECT_TRUE(has_text(m, QStringLiteral("✓ Cinquième match · +40 crédits")));
    ASSERT_NE(named("CouponCard"), nullptr);
    EXPECT_NE(named("CouponNote"), nullptr);
    // With no colours to choose from, the coupon card has its note and no selector.
    EXPECT_EQ(named<QComboBox>("ColorSelector"), nullptr);
    EXPECT_TRUE(has_text(m, QStringLiteral("Récompense de la semaine du 2026-W52")));
    std::vector<bool> marks;
    for (QWidget* c : all("DayCell"))
        marks.push_back(c->property("claimed").toBool());
    EXPECT_TRUE(marks[0]);

    // A state that fails its checks is not used: the card that invites to try again.
    s["week_claims"] = json::array({true});
    // The list of claims now has one entry, while the week on screen has seven cells.
    server.fault("/account/daily", "json", {{"body", s}});
    opened();
    ASSERT_NE(named("TroubleCard"), nullptr);
    EXPECT_TRUE(has_text(game->modal, QStringLiteral("Un petit contretemps")));
    EXPECT_NE(Main::find_button(game->modal, QStringLiteral("Réessayer")), nullptr);
}

TEST_F(DailyScreen, PopupsComeOneAtATimeAndTheBlockerHoldsTheBackKey) {
    started(false);
    OverlayLayer* msg = RewardFeedback::message(*game, QStringLiteral("Texte"));
    ASSERT_NE(msg, nullptr);
    // Zero credits open nothing, and the message already on screen is left alone.
    EXPECT_EQ(RewardFeedback::earned(*game, 0, 10), nullptr);
    OverlayLayer* credits = RewardFeedback::earned(*game, 50, 120);
    EXPECT_EQ(game->reward_receipt, credits);
    pump();
    EXPECT_EQ(game->canvas()->layers(QStringLiteral("exclusive_ui")).size(), 1u); // the message was freed
    EXPECT_TRUE(has_text(credits, QStringLiteral("Solde : 120 crédits")));
    // 150 frames of 1/60 s make 2.5 s, when the popup must still be there. The 8 frames after that
    // bring it to about 2.63 s, when it must be gone, so the two loops bracket the moment it
    // closes.
    for (int i = 0; i < 150; ++i)
        frame(1.0 / 60);
    pump();
    EXPECT_NE(game->reward_receipt, nullptr); // 2.5 s
    for (int i = 0; i < 8; ++i)
        frame(1.0 / 60);
    pump();
    EXPECT_EQ(game->reward_receipt, nullptr);

    // The message stays until the back key; the blocker below it stays through it.
    LiveopsBlocker::set(*game, true);
    msg = RewardFeedback::message(*game, QStringLiteral("Texte"));
    // 400 frames are about 6.7 s, well past the life of the credits popup, which shows that a
    // message has no such timer.
    for (int i = 0; i < 400; ++i)
        frame(1.0 / 60);
    EXPECT_EQ(game->reward_receipt, msg);
    game->navigate_back();
    pump();
    EXPECT_EQ(game->reward_receipt, nullptr);
    // With the message gone, this second back key meets the blocker, which must survive it. It
    // goes away when set() is called with false.
    game->navigate_back();
    pump();
    EXPECT_NE(LiveopsBlocker::current(*game), nullptr);
    LiveopsBlocker::set(*game, false);
    pump();
    EXPECT_EQ(LiveopsBlocker::current(*game), nullptr);

    // The pulse swells once and the coins rise and fade.
    EXPECT_DOUBLE_EQ(RewardFeedback::pulse(0), 1.0);
    EXPECT_NEAR(RewardFeedback::pulse(0.225), 1.07, 1e-9);
    EXPECT_NEAR(RewardFeedback::pulse(2.0), 1.0, 1e-9);
    double dx = 0, y = 0, a = 0;
    RewardFeedback::coin(6, 0.445, dx, y, a);
    // Coins climb from 100 to 25, a path of 75. At 0.445 s, coin 6 has done 0.21875 of it: 100 -
    // 16.40625 = 83.59375. Coin 0 is at the end of its path at 0.8 s, fully faded.
    EXPECT_NEAR(y, 100 - 75 * 0.21875, 1e-9);
    RewardFeedback::coin(0, 0.8, dx, y, a);
    EXPECT_NEAR(y, 25, 1e-9);
    EXPECT_NEAR(a, 0, 1e-9);
}

} // namespace
} // namespace velkora::test
