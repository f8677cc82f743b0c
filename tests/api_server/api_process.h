/*
 * Runs the API server in a forked child and talks to it over plain POSIX sockets.
 * ApiProcess::start sends the child's output to a log file and polls that file until the port line
 * appears; control, api and the helpers built on them then reach that port through http_call. They
 * need a start that returned true, since the port is 0 before that.
 */
#pragma once
// Test helpers around velkora-test-api: start it as its own process on an ephemeral loopback
// port, speak to its control paths with a small blocking HTTP client, stop it by its pid.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace velkora::test {

struct HttpAnswer {
    // Stays 0 when the connection fails or the answer has no complete HTTP/1.1 head.
    int status = 0;
    std::string body;
    // Parses without exceptions: text that is not JSON gives a discarded value, which
    // is_discarded() reports.
    nlohmann::json json() const { return nlohmann::json::parse(body, nullptr, false); }
};

// One blocking HTTP/1.1 exchange with 127.0.0.1:port (the server closes after each answer).
inline HttpAnswer http_call(int port, const std::string& method, const std::string& target,
                            const std::string& body = "", const std::string& token = "") {
    HttpAnswer a;
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    // Ten seconds for each recv, not for the whole exchange. It ends the wait on a server that
    // never answers.
    timeval tv{10, 0};
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    if (::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(s);
        return a;
    }
    std::string req = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                      "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    if (!token.empty()) req += "Authorization: Bearer " + token + "\r\n";
    req += "\r\n" + body;
    ::send(s, req.data(), req.size(), MSG_NOSIGNAL);
    std::string in;
    char buf[65536];
    ssize_t n;
    // Content-Length is not read: the answer ends when the server closes (0) or when recv fails or
    // times out (-1).
    while ((n = ::recv(s, buf, sizeof buf, 0)) > 0)
        in.append(buf, static_cast<std::size_t>(n));
    ::close(s);
    const auto head_end = in.find("\r\n\r\n");
    if (in.rfind("HTTP/1.1 ", 0) != 0 || head_end == std::string::npos) return a;
    // "HTTP/1.1 " has 9 characters, so "HTTP/1.1 404 ..." gives 404.
    a.status = std::stoi(in.substr(9, 3));
    a.body = in.substr(head_end + 4);
    return a;
}

// A loopback port of the socket `type` that nothing is bound to right now.
inline int free_port(int type) {
    const int s = ::socket(AF_INET, type, 0);
    // The port stays 0 from the zero initialisation, so bind lets the system choose one and
    // getsockname reads it back. The socket is closed before returning, so nothing holds the port
    // for the caller.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(s);
    return ntohs(a.sin_port);
}

inline int free_tcp_port() { return free_port(SOCK_STREAM); }
// For ENet rooms.
inline int free_udp_port() { return free_port(SOCK_DGRAM); }

// The random number keeps runs with the same tag apart. The folder is not removed here.
inline std::filesystem::path scratch_dir(const std::string& tag) {
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() / ("velkora-" + tag + "-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::string read_all(const std::filesystem::path& p) {
    // A file that cannot be opened reads as an empty string, which lets start poll without a
    // special case.
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The test game API as a child process.
class ApiProcess {
public:
    ApiProcess() = default;
    // Not copyable, because two objects with the same pid would both try to stop the one child.
    ApiProcess(const ApiProcess&) = delete;
    ApiProcess& operator=(const ApiProcess&) = delete;
    ~ApiProcess() { stop(); }

    // Starts the server on `data` (a fresh folder when empty); false when no port line came.
    bool start(std::filesystem::path data = {}, const std::vector<std::string>& extra = {}, bool control = true) {
        data_ = data.empty() ? scratch_dir("api-data") : data;
        // The log lies beside the data folder, not in it: data in /tmp/x logs to
        // /tmp/x-server.log.
        log_ = data_.parent_path() / (data_.filename().string() + "-server.log");
        std::vector<std::string> args{VELKORA_TEST_API, "--port", "0", "--data", data_.string()};
        if (control) args.push_back("--control");
        // A former run's port line must not be taken for this one's.
        std::ofstream(log_, std::ios::trunc).close();
        args.insert(args.end(), extra.begin(), extra.end());
        pid_ = ::fork();
        if (pid_ == 0) {
            const int fd = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            // execv wants an array of char pointers ending in null. They point into `args`, which
            // lives on in the child's copy of memory.
            std::vector<char*> argv;
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            const std::string out = read_all(log_);
            const auto at = out.find("VELKORA_TEST_API port=");
            // Waits for the end of the line too, so that a half-written "port=43" is not taken for
            // port 43817.
            if (at != std::string::npos && out.find('\n', at) != std::string::npos) {
                // The text searched for is 22 characters long; the number starts right after it.
                port_ = std::stoi(out.substr(at + 22));
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // The pid is kept after a timeout, so stop() or the destructor still ends the child.
        return false;
    }
    void stop() {
        // Must come first: kill with pid -1 would signal every process the user may signal.
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        // Gives the server up to 250 x 20 ms = 5 seconds to end by itself. The call that sees it
        // end also reaps it.
        for (int i = 0; i < 250 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // 0 means still running. For a child already reaped above, waitpid gives -1 and SIGKILL is
        // skipped.
        if (::waitpid(pid_, &status, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }

    int port() const { return port_; }
    const std::filesystem::path& data() const { return data_; }
    std::string output() const { return read_all(log_); }
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // The server answers these paths as commands only when it was started with `control` true.
    nlohmann::json control(const std::string& path, const nlohmann::json& body = nlohmann::json::object()) {
        return http_call(port_, "POST", "/control/" + path, body.dump()).json();
    }
    nlohmann::json log() { return control("log")["log"]; }
    void fault(const std::string& path, const std::string& kind, nlohmann::json args = nlohmann::json::object()) {
        // `args` is a copy, so the caller's object stays as it was. Its other keys, such as
        // "times" or "delay_ms", reach the fault unchanged.
        args["path"] = path;
        args["kind"] = kind;
        control("fault", args);
    }
    // Seeds one account: {"handle", "password", ...}; its id as text.
    std::string seed(nlohmann::json account) {
        const nlohmann::json r = control("seed", {{"accounts", nlohmann::json::array({account})}});
        return r["accounts"][0].value("id", "");
    }
    HttpAnswer api(const std::string& method, const std::string& path, const nlohmann::json& body = nullptr,
                   const std::string& token = "") {
        // A null body is sent as no bytes at all, not as the text "null".
        return http_call(port_, method, "/game-api" + path, body.is_null() ? "" : body.dump(), token);
    }
    // A token for a seeded account.
    std::string login(const std::string& handle, const std::string& password) {
        // An answer without a "token", such as an error object, gives an empty string.
        return api("POST", "/login", {{"handle", handle}, {"password", password}}).json().value("token", "");
    }

private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::filesystem::path data_, log_;
};

} // namespace velkora::test
