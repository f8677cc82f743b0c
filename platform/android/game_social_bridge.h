#pragma once
// The game's side of the Android friend-links class (com.vorizovizur.GameSocial), reached through
// the bridge to Android classes with the current activity as first argument. The Android build
// provides the real bridge; the Linux build has none and the tests use fakes.
//
// Contract of the Android class:
// - share(activity, url): opens the system share sheet for the link; "shared" when the sheet took
//   it, any other text otherwise.
// - takeLink(activity): the friend link the game was opened with since the last call, or "" when
//   there is none. Each link is answered once.
#include <memory>
#include <string>

namespace velkora {

class GameSocialBridge {
public:
    virtual ~GameSocialBridge() = default;
    virtual std::string share(const std::string& url) = 0;
    virtual std::string take_link() = 0;
};

} // namespace velkora

#if defined(__ANDROID__)
namespace velkora {
// Made by the Android build's platform layer; null when the class is missing.
std::unique_ptr<GameSocialBridge> make_game_social_bridge();
} // namespace velkora
#endif
