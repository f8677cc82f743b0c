// Commits the club of the given save file in a loop, printing each committed credit count, until
// it is killed.
#include <cstdio>
#include <string>

#include "ravu/ravu.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    velkora::Ravu club;
    club.setup(argv[1]);
    for (;;) {
        const auto previous = club.state;
        const long long credits = club.state["credits"].get<long long>() + 1;
        club.state["credits"] = credits;
        auto& rewarded = club.state["rewarded"];
        rewarded.push_back("m" + std::to_string(credits));
        if (rewarded.size() > 40) rewarded.erase(rewarded.begin());
        if (!club.commit(previous)) {
            std::fprintf(stderr, "%s\n", club.error.c_str());
            return 1;
        }
        std::printf("%lld\n", credits);
        std::fflush(stdout);
    }
}
