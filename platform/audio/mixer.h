#pragma once
// The program's mixer: a fixed set of slots, each playing one sound at a time with a gain in
// dB, a pitch (resampled), an optional loop, pause/resume in place and seek, summed into one
// mono bus through the master compressor.
//
// Two threads meet here. The game thread calls the commands (play, stop, ...) and polls end
// notices; the output thread calls mix(). They share only two fixed rings and a few atomics,
// so neither side waits for the other and nothing is allocated after construction.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/compressor.h"
#include "platform/audio/sound_data.h"

namespace velkora {

// One producer, one consumer, fixed capacity (a power of two).
template <class T, unsigned N> class SpscRing {
    static_assert((N & (N - 1)) == 0);

public:
    bool push(const T& v) {
        const unsigned h = head_.load(std::memory_order_relaxed);
        if (h - tail_.load(std::memory_order_acquire) == N) return false;
        items_[h & (N - 1)] = v;
        head_.store(h + 1, std::memory_order_release);
        return true;
    }
    bool pop(T& out) {
        const unsigned t = tail_.load(std::memory_order_relaxed);
        if (t == head_.load(std::memory_order_acquire)) return false;
        out = items_[t & (N - 1)];
        tail_.store(t + 1, std::memory_order_release);
        return true;
    }

private:
    T items_[N]{};
    std::atomic<unsigned> head_{0}, tail_{0};
};

class Mixer {
public:
    static constexpr int MAX_BLOCK = 4096;
    static constexpr double SILENT_DB = -80.0;

    struct Play {
        double gain_db = 0.0;
        double pitch = 1.0;
        bool loop = false;
        std::int64_t loop_start = 0; // in the sound's samples
        std::int64_t loop_end = -1;  // -1: the sound's end
        double from = 0.0;           // seconds into the sound
    };

    Mixer(int rate, int slot_count);
    int rate() const { return rate_; }
    int slot_count() const { return static_cast<int>(front_.size()); }

    // ---- game thread
    // `sound` must outlive its play (the owner keeps its sounds until the output has stopped).
    void play(int slot, const SoundData* sound, const Play& p);
    void play(int slot, const SoundData* sound, double gain_db = 0.0, double pitch = 1.0) {
        Play p;
        p.gain_db = gain_db;
        p.pitch = pitch;
        play(slot, sound, p);
    }
    // Stops at once; a stopped sound sends no end notice.
    void stop(int slot);
    void set_paused(int slot, bool paused);
    void seek(int slot, double seconds);
    void set_gain_db(int slot, double gain_db);
    // Started and neither stopped nor finished (a finish counts once its notice is polled).
    bool playing(int slot) const;
    bool paused(int slot) const;
    // Seconds into the slot's sound (within the loop), as of the last mixed block or command.
    double position(int slot) const;
    // Hands each end notice that arrived to `on_end(slot)`; returns how many.
    template <class F> int poll_finished(F&& on_end) {
        Notice n;
        int count = 0;
        while (notices_.pop(n)) {
            Front& f = front_[static_cast<std::size_t>(n.slot)];
            if (n.generation != f.generation || !f.active) continue; // stopped or replaced since
            f.active = false;
            ++count;
            on_end(n.slot);
        }
        return count;
    }
    // Commands lost because the output thread had not taken the earlier ones (should stay 0).
    int dropped_commands() const { return dropped_; }

    // ---- output thread
    void mix(float* out, int frames);
    bool compress = true;
    Compressor& compressor() { return compressor_; }

private:
    enum class Op : std::uint8_t { Play, Stop, Pause, Resume, Seek, Gain };
    struct Command {
        Op op = Op::Stop;
        int slot = 0;
        std::uint32_t generation = 0;
        const SoundData* sound = nullptr;
        Play play;
        double value = 0.0;
    };
    struct Notice {
        int slot = 0;
        std::uint32_t generation = 0;
    };
    // What the game thread knows of a slot.
    struct Front {
        bool active = false;
        bool paused = false;
        std::uint32_t generation = 0;
        std::uint32_t serial = 0; // commands that moved the position
        double position = 0.0;
        double length = 0.0;
        double loop_start = 0.0, loop_end = 0.0;
        bool loop = false;
    };
    // What the output thread plays.
    struct Voice {
        const SoundData* sound = nullptr;
        bool active = false, paused = false, loop = false;
        std::uint32_t generation = 0;
        double pos = 0.0, step = 1.0;
        double loop_start = 0.0, loop_end = 0.0;
        float gain = 0.0f, target = 0.0f;
    };

    void post(const Command& c);
    void apply(const Command& c);
    void mix_voice(Voice& v, int slot, float* out, int frames);
    static double clamp_position(const Front& f, double seconds);

    int rate_;
    std::vector<Front> front_;
    std::vector<Voice> voices_;
    std::unique_ptr<std::atomic<double>[]> published_pos_;
    std::unique_ptr<std::atomic<std::uint32_t>[]> published_serial_;
    SpscRing<Command, 1024> commands_;
    SpscRing<Notice, 256> notices_;
    Compressor compressor_;
    int dropped_ = 0;
};

// Linear gain to decibels, floored at -80 dB (a gain of 0 is silence, not -inf).
double gain_to_db(double gain);
double db_to_gain(double db);

} // namespace velkora
