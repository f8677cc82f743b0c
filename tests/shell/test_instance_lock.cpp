// The data folder's lock: a start with a friend link on a folder another game holds hands the
// link over through the pending file and leaves with 0 before anything is loaded or saved; a
// start without a link runs as before; the lock goes with its game.
#include <fstream>
#include <iterator>

#include "platform/files/save_file.h"
#include "shell_fixture.h"

namespace velkora::test {
namespace {

const std::string CODE = "AbCdEfGhIjKlMnOpQrStUvWxYz012_-9";

std::string read_all(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class InstanceLock : public ShellTest {
protected:
    std::unique_ptr<Main> second(std::vector<std::string> args) {
        Main::Options o;
        o.args = std::move(args);
        o.run_timer = false;
        o.show_window = false;
        auto m = std::make_unique<Main>(o);
        m->home_page_factory = &HomeMenu::create;
        m->start();
        return m;
    }
};

TEST_F(InstanceLock, ASecondStartWithALinkHandsItOverAndLeaves) {
    Main& first = make();
    ASSERT_NE(first.online, nullptr);
    ASSERT_NE(first.online->social, nullptr);
    EXPECT_TRUE(std::filesystem::exists(folder / Main::LOCK_FILE));
    const auto pending = folder / GameSocial::PENDING_FILE;

    auto handed = second({"--friend=zavevodevez://friend?code=" + CODE, "--friend=pas-un-lien"});
    EXPECT_TRUE(handed->quit_requested());
    EXPECT_EQ(handed->exit_code(), 0);
    EXPECT_EQ(handed->online, nullptr); // nothing was set up
    EXPECT_EQ(read_all(pending), CODE);
    handed.reset();
    // An invalid link hands nothing over, and still leaves.
    std::filesystem::remove(pending);
    auto invalid = second({"--friend=pas-un-lien"});
    EXPECT_TRUE(invalid->quit_requested());
    EXPECT_FALSE(std::filesystem::exists(pending));
    invalid.reset();

    // The running game picks the code up at its next read.
    files::replace_file(pending, CODE);
    for (int i = 0; i < 40; ++i)
        frame(1.0 / 60);
    EXPECT_EQ(first.online->social->pending, CODE);

    // Without a link a second start runs as before.
    auto plain = second({});
    EXPECT_FALSE(plain->quit_requested());
    EXPECT_NE(plain->online, nullptr);
    plain.reset();
    // Once the game is gone, a start with a link is the game.
    game.reset();
    EXPECT_FALSE(std::filesystem::exists(folder / Main::LOCK_FILE));
    auto next = second({"--friend=" + CODE});
    EXPECT_FALSE(next->quit_requested());
    ASSERT_NE(next->online, nullptr);
    EXPECT_EQ(next->online->social->pending, CODE);
}

} // namespace
} // namespace velkora::test
