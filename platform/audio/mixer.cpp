/*
 * Runs a fixed bank of sound slots split between a game thread, which edits front_, and an output
 * thread, which works on voices_. Commands checked against front_ travel through one ring to
 * mix(), which applies them before summing the active voices into a mono bus; end notices come
 * back through the other ring. Generations let either side ignore messages about a stopped or
 * replaced sound, and serials tell position() whether the latest play or seek has been taken.
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace velkora {

double gain_to_db(double gain) {
    // Written as a negation so that NaN, like zero and negative gains, lands on the floor.
    if (!(gain > 0.0)) return Mixer::SILENT_DB;
    return std::max(Mixer::SILENT_DB, 20.0 * std::log10(gain));
}

double db_to_gain(double db) {
    // At the floor the gain is exactly zero, so -80 dB means silence and not 0.0001.
    return db <= Mixer::SILENT_DB ? 0.0 : std::pow(10.0, db / 20.0);
}

Mixer::Mixer(int rate, int count)
    : rate_(rate), front_(static_cast<std::size_t>(count)), voices_(static_cast<std::size_t>(count)),
      published_pos_(new std::atomic<double>[static_cast<std::size_t>(count)]),
      published_serial_(new std::atomic<std::uint32_t>[static_cast<std::size_t>(count)]), compressor_(rate) {
    // Before C++20, new[] leaves these atomics without a value, so each gets one here; serial 0
    // matches a fresh Front.
    for (int i = 0; i < count; ++i) {
        published_pos_[i].store(0.0);
        published_serial_[i].store(0);
    }
}

void Mixer::post(const Command& c) {
    if (!commands_.push(c)) ++dropped_;
}

double Mixer::clamp_position(const Front& f, double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) return 0.0;
    // A time past the loop's end wraps into it: with a loop from 2 s to 5 s, 9 s gives 2 + fmod(7,
    // 3) = 3 s. A time before the loop's start is kept, so an intro still plays.
    if (f.loop && f.loop_end > f.loop_start && seconds >= f.loop_end)
        return f.loop_start + std::fmod(seconds - f.loop_start, f.loop_end - f.loop_start);
    return std::min(seconds, f.length);
}

void Mixer::play(int slot, const SoundData* sound, const Play& p) {
    if (slot < 0 || slot >= slot_count()) return;
    Front& f = front_[static_cast<std::size_t>(slot)];
    // Raised even when the new sound is refused, so an end notice from the previous one no longer
    // matches in poll_finished().
    ++f.generation;
    if (!sound || sound->frames() == 0 || sound->rate <= 0) {
        if (f.active) post({Op::Stop, slot, f.generation, nullptr, {}, 0.0});
        f.active = false;
        return;
    }
    const double n = static_cast<double>(sound->frames());
    f.active = true;
    f.paused = false;
    f.length = sound->length();
    f.loop = p.loop;
    const double ls = std::clamp(static_cast<double>(p.loop_start), 0.0, n);
    const double le = p.loop_end < 0 ? n : std::clamp(static_cast<double>(p.loop_end), ls, n);
    f.loop_start = ls / sound->rate;
    f.loop_end = le / sound->rate;
    // With a zero-length loop, the wrap in mix_voice() would subtract nothing and never finish.
    if (f.loop && le - ls < 1.0) f.loop = false; // nothing to loop over
    Play q = p;
    q.loop = f.loop;
    q.loop_start = static_cast<std::int64_t>(ls);
    q.loop_end = static_cast<std::int64_t>(le);
    q.from = clamp_position(f, p.from);
    // A zero, negative or non-finite pitch falls back to 1. The step must stay positive, since the
    // end and wrap tests in mix_voice() expect the position to move forward.
    q.pitch = std::isfinite(p.pitch) && p.pitch > 0 ? std::clamp(p.pitch, 0.01, 16.0) : 1.0;
    f.position = q.from;
    // Rises once for each Play or Seek posted, as apply() raises the published serial once in
    // return; position() compares the two for equality.
    ++f.serial;
    post({Op::Play, slot, f.generation, sound, q, 0.0});
}

void Mixer::stop(int slot) {
    if (slot < 0 || slot >= slot_count()) return;
    Front& f = front_[static_cast<std::size_t>(slot)];
    ++f.generation; // an end notice already on its way is now stale
    f.active = false;
    f.paused = false;
    post({Op::Stop, slot, f.generation, nullptr, {}, 0.0});
}

void Mixer::set_paused(int slot, bool paused) {
    if (slot < 0 || slot >= slot_count()) return;
    Front& f = front_[static_cast<std::size_t>(slot)];
    if (!f.active || f.paused == paused) return;
    f.paused = paused;
    post({paused ? Op::Pause : Op::Resume, slot, f.generation, nullptr, {}, 0.0});
}

void Mixer::seek(int slot, double seconds) {
    if (slot < 0 || slot >= slot_count()) return;
    Front& f = front_[static_cast<std::size_t>(slot)];
    if (!f.active) return;
    f.position = clamp_position(f, seconds);
    ++f.serial;
    post({Op::Seek, slot, f.generation, nullptr, {}, f.position});
}

void Mixer::set_gain_db(int slot, double gain_db) {
    if (slot < 0 || slot >= slot_count()) return;
    const Front& f = front_[static_cast<std::size_t>(slot)];
    if (!f.active) return;
    post({Op::Gain, slot, f.generation, nullptr, {}, gain_db});
}

bool Mixer::playing(int slot) const {
    return slot >= 0 && slot < slot_count() && front_[static_cast<std::size_t>(slot)].active;
}

bool Mixer::paused(int slot) const {
    return playing(slot) && front_[static_cast<std::size_t>(slot)].paused;
}

double Mixer::position(int slot) const {
    if (slot < 0 || slot >= slot_count()) return 0.0;
    const Front& f = front_[static_cast<std::size_t>(slot)];
    // Until the output has taken the last play or seek, the position is the one asked for.
    if (published_serial_[slot].load(std::memory_order_acquire) != f.serial) return f.position;
    // The acquire above pairs with the release in apply(), so the position stored before that
    // serial is visible here.
    return published_pos_[slot].load(std::memory_order_relaxed);
}

// Runs on the output thread, called by mix() before the voices are summed.
void Mixer::apply(const Command& c) {
    Voice& v = voices_[static_cast<std::size_t>(c.slot)];
    switch (c.op) {
    case Op::Play: {
        const double r = static_cast<double>(c.sound->rate);
        v.sound = c.sound;
        v.active = true;
        v.paused = false;
        v.loop = c.play.loop;
        v.generation = c.generation;
        v.loop_start = static_cast<double>(c.play.loop_start);
        v.loop_end = static_cast<double>(c.play.loop_end);
        v.pos = c.play.from * r;
        // Source samples per output frame: a 22050 Hz sound at pitch 2 on a 44100 Hz bus steps by
        // 1.
        v.step = c.play.pitch * r / rate_;
        // Gain and target start equal, so a new sound begins at its level instead of gliding up to
        // it.
        v.gain = v.target = static_cast<float>(db_to_gain(c.play.gain_db));
        published_pos_[c.slot].store(c.play.from, std::memory_order_relaxed);
        published_serial_[c.slot].fetch_add(1, std::memory_order_release);
        break;
    }
    case Op::Stop:
        v.active = false;
        v.sound = nullptr;
        break;
    case Op::Pause:
    case Op::Resume:
        if (v.generation == c.generation) v.paused = c.op == Op::Pause;
        break;
    case Op::Seek:
        if (v.generation == c.generation && v.sound) v.pos = c.value * v.sound->rate;
        // A voice that has already ended has no sound to seek, yet the serial must still rise, or
        // the two counts would stay apart.
        published_pos_[c.slot].store(c.value, std::memory_order_relaxed);
        published_serial_[c.slot].fetch_add(1, std::memory_order_release);
        break;
    case Op::Gain:
        if (v.generation == c.generation) v.target = static_cast<float>(db_to_gain(c.value));
        break;
    }
}

void Mixer::mix_voice(Voice& v, int slot, float* out, int frames) {
    const float* s = v.sound->samples.data();
    const double n = static_cast<double>(v.sound->frames());
    const auto last = static_cast<std::int64_t>(v.sound->frames()) - 1;
    // The gain glides to its target over the block, so volume changes never click.
    const float g0 = v.gain, dg = (v.target - v.gain) / static_cast<float>(frames);
    if (!v.loop && v.pos >= n) frames = 0; // started at its very end
    int i = 0;
    for (; i < frames; ++i) {
        // Linear interpolation: at position 10.25 the output is 0.75 of sample 10 plus 0.25 of
        // sample 11. Without a loop, the last sample has no successor and is held.
        const auto k = static_cast<std::int64_t>(v.pos);
        const float frac = static_cast<float>(v.pos - static_cast<double>(k));
        const float a = s[k];
        float b = a;
        if (k + 1 <= last && (!v.loop || static_cast<double>(k + 1) < v.loop_end))
            b = s[k + 1];
        else if (v.loop)
            b = s[static_cast<std::int64_t>(v.loop_start)]; // across the seam
        out[i] += (a + (b - a) * frac) * (g0 + dg * static_cast<float>(i));
        v.pos += v.step;
        if (v.loop) {
            // A loop and not a single test, because a step longer than the looped stretch can need
            // several turns back.
            while (v.pos >= v.loop_end)
                v.pos -= v.loop_end - v.loop_start;
        } else if (v.pos >= n) {
            v.active = false;
            // The generation goes along so that the game thread can tell this end from one of a
            // sound it has since replaced.
            notices_.push({slot, v.generation});
            break;
        }
    }
    if (frames == 0) {
        v.active = false;
        notices_.push({slot, v.generation});
    }
    // The glide's last frame falls one dg short of the target; the next block starts on the target
    // itself.
    v.gain = v.target;
    published_pos_[slot].store(v.pos / v.sound->rate, std::memory_order_relaxed);
    // Cleared last, because the published position above still needs the sound's rate.
    if (!v.active) v.sound = nullptr;
}

void Mixer::mix(float* out, int frames) {
    Command c;
    // Draining the ring first makes waiting commands count from the first frame of this block.
    while (commands_.pop(c))
        apply(c);
    std::fill(out, out + frames, 0.0f);
    for (std::size_t slot = 0; slot < voices_.size(); ++slot) {
        Voice& v = voices_[slot];
        if (v.active && !v.paused && v.sound) mix_voice(v, static_cast<int>(slot), out, frames);
    }
    if (compress)
        compressor_.process(out, frames);
    else
        for (int i = 0; i < frames; ++i)
            out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

} // namespace velkora
