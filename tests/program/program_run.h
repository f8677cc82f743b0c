#pragma once
// Starts the built program in a folder of its own and collects what it printed.
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

namespace velkora::test {

struct RunResult {
    int exit_code = -1;
    std::string out;
};

inline std::filesystem::path fresh_dir(const std::string& tag) {
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() / ("velkora-" + tag + "-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    return dir;
}

// Copies the program into `dir`, so that data files placed beside it take precedence.
inline std::filesystem::path install_copy(const std::filesystem::path& dir) {
    const auto exe = dir / "velkora";
    std::filesystem::copy_file(VELKORA_EXE, exe, std::filesystem::copy_options::overwrite_existing);
    return exe;
}

inline RunResult run(const std::string& command) {
    RunResult r;
    std::FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int status = ::pclose(p);
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

inline bool xvfb_present() {
    return run("command -v xvfb-run >/dev/null").exit_code == 0;
}

// The program under Xvfb on the test data folder `user`, with `args`.
inline std::string display_command(const std::string& user, const std::string& args) {
    return "VELKORA_TEST_DATA='" + user +
           "' QT_QPA_PLATFORM=xcb ALSOFT_DRIVERS=null xvfb-run -a -s '-screen 0 1280x1024x24' '" +
           std::string(VELKORA_EXE) + "' " + args;
}

// Ends a program started in a process group of its own (`pid` leads it): SIGTERM to the group,
// then SIGKILL when it is still there after 5 s.
inline void stop_group(pid_t pid) {
    ::kill(-pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100 && ::waitpid(pid, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (::waitpid(pid, &status, WNOHANG) == 0) {
        ::kill(-pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
}

} // namespace velkora::test
