#pragma once
// The match warm-up: once per run, when a match screen is ready, a cover hides the arena for four
// drawn frames while the arena binds every clip and shows every effect once, so that the first
// frames of play do not stall on first use.
#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace velkora {

class ArenaPort;
class Main;

class MatchWarmup : public QObject {
public:
    static constexpr int COVER_LAYER = 110; // above the page and the modal, under the loading overlay
    static constexpr int FRAMES = 4;

    // Nothing when a warm-up runs or has completed, on a headless display, without an arena, or
    // in test modes unless `force`.
    void begin(Main& game, bool force = false);
    void cancel();

    bool active = false;
    bool prepared = false; // a warm-up has completed in this run
    long generation = 0;
    QPointer<QWidget> cover;
    ArenaPort* arena = nullptr;
    // Whether the display draws nothing; replaceable for tests.
    std::function<bool()> headless;

private:
    enum class Wait { None, Drawn, Next };
    void run(long token);
    void on_frame();
    bool stale(long token) const { return token != generation; }
    bool arena_gone() const;
    void stop_without_arena();
    void finish();
    void free_cover();
    long drawn_count() const;

    Main* game_ = nullptr;
    Wait wait_ = Wait::None;
    long token_ = 0;
    int rounds_ = 0;
    long drawn_mark_ = 0;
};

} // namespace velkora
