// velkora: loads and checks the game's data files.
#include <cstdio>
#include <string>

#include "engine/data.h"

int main() {
    velkora::MatchData data;
    if (!data.load_all()) {
        std::printf("Impossible de lancer Velkora Ravu — The Game\n\n");
        for (const std::string& line : data.errors) std::printf("%s\n", line.c_str());
        return 1;
    }
    std::printf("Velkora Ravu — The Game : %zu terrains et %zu joueurs chargés.\n", data.layouts.size(),
                data.roster.size());
    return 0;
}
