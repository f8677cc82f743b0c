// The welcome overlay of a first start: the box gates the play button, the back key leaves it in
// place but closes a terms document opened from it, acceptance writes "game-terms.cfg" in the
// per-user folder, a failed save keeps it, and no test mode ever shows it at start-up.
#include <QCheckBox>
#include <QLabel>
#include <cstdlib>
#include <fstream>

#include "online/game_terms.h"
#include "online/ui/online_services_ui.h"
#include "platform/files/save_file.h"
#include "platform/qt/canvas.h"
#include "shell/menu_button.h"
#include "shell_fixture.h"

namespace velkora::test {
namespace {

std::string read_all(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class Welcome : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        xdg = temp_folder("xdg");
        ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    }
    void TearDown() override {
        files::inject_save_fault(std::nullopt);
        ShellTest::TearDown();
        ::unsetenv("XDG_DATA_HOME");
        std::filesystem::remove_all(xdg);
    }
    // A start with the online screens installed, then the deferred steps of the start.
    Main& started(std::vector<std::string> args = {}) {
        Main& g = make(std::move(args), false);
        OnlineServicesUi::install(g);
        g.start();
        pump();
        return g;
    }
    std::vector<QWidget*> layers(const char* group) { return game->canvas()->layers(QString::fromLatin1(group)); }
    QWidget* welcome() {
        auto l = layers(GameTerms::WELCOME_GROUP);
        return l.empty() ? nullptr : l.back();
    }
    void press(const QString& text) {
        auto* b = qobject_cast<MenuButton*>(Main::find_button(game->canvas(), text));
        ASSERT_NE(b, nullptr) << text.toStdString();
        ASSERT_TRUE(b->isEnabled()) << text.toStdString();
        emit b->activated();
        pump();
    }
    std::filesystem::path cfg() const { return xdg / "velkora-ravu" / GameTerms::FILE; }
    std::filesystem::path xdg;
};

TEST_F(Welcome, AFirstStartShowsItAndTheBoxGatesThePlayButton) {
    started();
    QWidget* w = welcome();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Canvas::layer_index(w), 100);
    auto* box = w->findChild<QCheckBox*>(QStringLiteral("WelcomeAccept"));
    auto* play = w->findChild<MenuButton*>(QStringLiteral("WelcomePlay"));
    ASSERT_TRUE(box && play);
    EXPECT_EQ(box->text(), QStringLiteral("J’accepte les conditions du jeu"));
    EXPECT_FALSE(play->isEnabled());
    for (bool on : {true, false, true, false, true}) {
        box->setChecked(on);
        EXPECT_EQ(play->isEnabled(), on);
    }
    bool title = false;
    for (QLabel* l : w->findChildren<QLabel*>())
        title = title || l->text() == QStringLiteral("BIENVENUE DANS DAV UZUZ");
    EXPECT_TRUE(title);

    // The back key leaves the overlay, but closes a document opened from it.
    game->navigate_back();
    EXPECT_EQ(welcome(), w);
    press(QStringLiteral("LIRE LES CONDITIONS"));
    ASSERT_EQ(layers(GameTerms::DOCUMENT_GROUP).size(), 1u);
    QWidget* doc = layers(GameTerms::DOCUMENT_GROUP).front();
    EXPECT_GT(Canvas::layer_index(doc), Canvas::layer_index(w));
    EXPECT_GE(doc->findChildren<QLabel*>().size(), 5); // the title and the paragraphs of the packed file
    game->navigate_back();
    EXPECT_TRUE(layers(GameTerms::DOCUMENT_GROUP).empty());
    EXPECT_EQ(welcome(), w);

    // Acceptance writes the current version and closes the overlay; the next start skips it.
    press(QStringLiteral("ACCEPTER ET JOUER"));
    EXPECT_EQ(welcome(), nullptr);
    EXPECT_TRUE(GameTerms::accepted(cfg()));
    const std::string text = read_all(cfg());
    EXPECT_NE(text.find("[terms]"), std::string::npos);
    EXPECT_NE(text.find("accepted_at="), std::string::npos);
    game.reset();
    started();
    EXPECT_EQ(welcome(), nullptr);
}

TEST_F(Welcome, AFailedSaveKeepsItAndQuitQuits) {
    started();
    ASSERT_NE(welcome(), nullptr);
    welcome()->findChild<QCheckBox*>(QStringLiteral("WelcomeAccept"))->setChecked(true);
    files::inject_save_fault(files::SaveStep::Rename);
    press(QStringLiteral("ACCEPTER ET JOUER"));
    EXPECT_NE(welcome(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(cfg()));
    files::inject_save_fault(std::nullopt);
    press(QStringLiteral("QUITTER"));
    EXPECT_TRUE(game->quit_requested());
}

TEST_F(Welcome, OnlyTheCurrentVersionCountsAndTestModesNeverShowIt) {
    std::filesystem::create_directories(cfg().parent_path());
    struct Row {
        const char* file;
        bool accepted;
    } rows[] = {
        {"[terms]\nversion=\"game-2026-10-09\"\naccepted_at=1\n", true},
        {"[terms]\nversion=game-2026-10-09\n", true},
        {"[terms]\nversion=\"game-2025-01-01\"\n", false},
        {"[other]\nversion=\"game-2026-10-09\"\n", false},
        {"", false},
    };
    for (const Row& r : rows) {
        std::ofstream(cfg(), std::ios::trunc) << r.file;
        EXPECT_EQ(GameTerms::accepted(), r.accepted) << r.file;
    }
    std::filesystem::remove(cfg());
    started({"--qa=menu"});
    EXPECT_EQ(welcome(), nullptr);
    GameTerms::show(*game); // a test mode is active
    EXPECT_EQ(welcome(), nullptr);
    game.reset();
    started({"--qa=welcome"});
    EXPECT_NE(welcome(), nullptr);
}

} // namespace
} // namespace velkora::test
