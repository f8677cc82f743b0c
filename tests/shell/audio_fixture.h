#pragma once
// The real game audio without a device (the mixer pulled by hand) on a main object, with the
// elapsed clock set by the test.
#include <memory>
#include <string>
#include <vector>

#include "shell/game_audio.h"
#include "shell_fixture.h"

namespace velkora::test {

class AudioTest : public ShellTest {
protected:
    GameAudio* audio_ = nullptr;

    GameAudio& install() {
        auto a = std::make_unique<GameAudio>(*game, GameAudio::Device::None);
        a->init_audio();
        audio_ = a.get();
        game->audio = std::move(a);
        return *audio_;
    }
    GameAudio& ga() { return *audio_; }
    // `seconds` of sound in frames of 1/60 s; the lines the voice player started, in order.
    std::vector<std::string> run(double seconds) {
        std::vector<std::string> lines;
        std::string last = ga().voice_line();
        for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60) {
            ga().update(1.0 / 60);
            const std::string now = ga().voice_line();
            if (!now.empty() && now != last) lines.push_back(now);
            last = now;
        }
        return lines;
    }
    // Until the voice player is idle (at most 10 s).
    std::vector<std::string> run_voice() {
        std::vector<std::string> lines;
        for (int i = 0; i < 600 && ga().voice_playing(); ++i) {
            auto more = run(1.0 / 60);
            lines.insert(lines.end(), more.begin(), more.end());
        }
        return lines;
    }
};

} // namespace velkora::test
