// A process committing the club in a loop is killed at random moments: the club always loads with
// the last committed state or the one being written, never a broken one, and its backup stays whole.
#include "ravu_fixture.h"

#include <csignal>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace velkora::test {
namespace {

class RavuKill : public ClubFolder {};

// Runs the child, kills it `delay` after its start (or after its first commit when
// `after_first_commit`), and returns the last credit count it reported (or -1).
long long run_and_kill(const std::string& path, std::chrono::microseconds delay, bool after_first_commit) {
    int out[2];
    if (pipe(out) != 0) return -2;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string program = VELKORA_COMMIT_CHILD;
    std::vector<char*> args = {program.data(), const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return -2;
    }
    std::string text;
    char buf[4096];
    if (after_first_commit) {
        pollfd p{out[0], POLLIN, 0};
        while (text.find('\n') == std::string::npos && poll(&p, 1, 20000) > 0) {
            const ssize_t n = read(out[0], buf, sizeof buf);
            if (n <= 0) break;
            text.append(buf, static_cast<std::size_t>(n));
        }
    }
    std::this_thread::sleep_for(delay);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<std::size_t>(n));
    close(out[0]);
    long long last = -1;
    std::size_t end = text.rfind('\n');
    if (end != std::string::npos) {
        std::size_t begin = text.rfind('\n', end - 1);
        begin = begin == std::string::npos || end == 0 ? 0 : begin + 1;
        last = std::stoll(text.substr(begin, end - begin));
    }
    return last;
}

TEST_F(RavuKill, ClubSurvivesKillsDuringCommits) {
    constexpr int KILLS = 300;
    std::mt19937 gen(20250107);
    std::uniform_int_distribution<int> wait_us(0, 40000);
    long long known = club().state["credits"].get<long long>();
    int interrupted_runs = 0, survived = 0;
    for (int i = 0; i < KILLS; ++i) {
        // Most kills fall inside the commit loop; every fourth may also fall during the load.
        const long long reported =
            run_and_kill(save_path(), std::chrono::microseconds(wait_us(gen)), i % 4 != 0);
        ASSERT_NE(reported, -2) << "the child could not start";
        const long long committed = reported >= 0 ? reported : known;
        Ravu r = club();
        ASSERT_TRUE(r.notice.empty()) << "kill " << i << ": " << r.notice;
        const long long loaded = r.state["credits"].get<long long>();
        ASSERT_TRUE(loaded == committed || loaded == committed + 1)
            << "kill " << i << ": loaded " << loaded << ", last committed " << committed;
        if (loaded == committed + 1) ++interrupted_runs;
        const json& rewarded = r.state["rewarded"];
        if (loaded > 20) {
            ASSERT_FALSE(rewarded.empty());
            ASSERT_EQ(rewarded.back(), "m" + std::to_string(loaded))
                << "credits and ids come from one record";
        }
        // The backup is whole too: it loads on its own and holds an earlier committed state.
        if (fs::exists(save_path() + ".bak")) {
            const json backup = Ravu::read_state(save_path() + ".bak");
            ASSERT_FALSE(backup.is_null()) << "kill " << i << ": the backup is damaged";
            const long long held = static_cast<long long>(backup["credits"].get<double>());
            ASSERT_LE(held, loaded) << "kill " << i;
            ASSERT_GE(held, loaded - 1) << "kill " << i << ": the backup went back in time";
        }
        known = loaded;
        ++survived;
    }
    EXPECT_EQ(survived, KILLS);
    EXPECT_GT(known, KILLS / 2) << "the child committed between the kills";
    std::printf("RAVU_KILLS survived=%d commits=%lld killed_after_rename_before_report=%d\n", survived, known,
                interrupted_runs);
}

} // namespace
} // namespace velkora::test
