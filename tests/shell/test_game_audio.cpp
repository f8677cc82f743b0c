// The game's sound on the real mixer: effect pool, cooldowns and pitch, the voice queues with
// their priorities and cut-offs, the countdown, the reload cues and the allocation-free paths.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "../online/alloc_counter.h"
#include "audio_fixture.h"
#include "engine/simulation.h"
#include "platform/audio/null_output.h"
#include "shell/match/point_end_cue.h"

namespace velkora::test {
namespace {

// Builds the event a player's call produces, valid for 5 s of point time from now. A position call
// also carries its zone; enemy -1 ties it to no opponent, so the given zone is what gets spoken.
nlohmann::json communication(const Simulation& s, const std::string& kind, int id = 0) {
    nlohmann::json e = {
        {"type", "communication"}, {"id", id}, {"kind", kind}, {"expires", s.point_time + 5.0}};
    if (kind == "position") {
        e["zone"] = "snake";
        e["enemy"] = -1;
    }
    return e;
}

// 16-bit mono WAV, to look at what was mixed (tools/draw_waveform.py).
void write_wav(const std::filesystem::path& path, const std::vector<float>& samples, int rate) {
    std::ofstream out(path, std::ios::binary);
    // Writes the number's bytes as they lie in memory, which is the order WAV expects on a
    // little-endian machine.
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: a 44-byte header less 8 gives 36, plus the
    // samples.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    // The format block is 16 bytes long: type 1 (PCM), one channel, the rate, the bytes per second
    // (rate x 2), 2 bytes per frame and 16 bits per sample.
    u32(16);
    u16(1);
    u16(1);
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate) * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    // Clamping comes first, as a value above 1.0 would wrap round in 16 bits and sound like a
    // crackle. Full scale is 32767 both ways.
    for (float x : samples)
        u16(static_cast<std::uint16_t>(
            static_cast<std::int16_t>(std::lround(std::clamp(x, -1.0f, 1.0f) * 32767))));
}

// Mean level between two times in seconds, in decibels relative to full scale: a steady 0.1 has a
// mean square of 0.01 and gives -20. The 1e-20 floor avoids the logarithm of zero, so silence
// reads -200, the same as an empty window.
double rms_db(const std::vector<float>& s, double from, double to, int rate) {
    const auto a = static_cast<std::size_t>(from * rate);
    const auto b = std::min(s.size(), static_cast<std::size_t>(to * rate));
    double sum = 0;
    for (std::size_t i = a; i < b; ++i)
        sum += static_cast<double>(s[i]) * s[i];
    return b > a ? 10 * std::log10(std::max(sum / static_cast<double>(b - a), 1e-20)) : -200.0;
}

class EffectsTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        make();
        install();
    }
};

// The spacing is measured on the game clock from the last sound that started, not from the last
// request. For the shot, 0.05 is refused and 0.07 plays, although it comes just 0.02 after the
// refused one. The hit's limit lies between 0.069 and 0.071, and the click has none.
TEST_F(EffectsTest, CooldownsSpaceShotsAndHits) {
    struct Case {
        const char* key;
        std::vector<double> times;
        int starts;
    };
    for (const Case& c : {Case{"tir", {0.0, 0.05, 0.07}, 2}, Case{"impact", {0.0, 0.069, 0.071}, 2},
                          Case{"clic", {0.0, 0.001, 0.002}, 3}}) {
        SCOPED_TRACE(c.key);
        // Counts run on for the life of the mixer, so the difference from here is what this case
        // adds.
        const int before = ga().starts(c.key);
        for (double t : c.times) {
            game->elapsed = 10.0 + t;
            ga().sound(c.key);
        }
        EXPECT_EQ(ga().starts(c.key) - before, c.starts);
        run(1.0); // the pool is free again
    }
    // A sound that never played counts as started at -99: the first shot at 0 plays.
    EXPECT_EQ(ga().last_start("bip"), GameAudio::NEVER);
}

// The buzzers all start at the same clock time, so they fill the pool without being held back by a
// cooldown.
TEST_F(EffectsTest, AFullPoolDropsTheNewSoundAndCutsNothing) {
    for (int i = 0; i < GameAudio::POOL; ++i)
        ga().sound("buzzer");
    for (int slot = 0; slot < GameAudio::POOL; ++slot)
        EXPECT_TRUE(ga().mixer().playing(slot));
    game->elapsed = 1.0;
    ga().sound("victoire");
    EXPECT_EQ(ga().starts("victoire"), 0);
    // A dropped sound isn't noted as started. Otherwise its cooldown would run from a sound that
    // nobody heard.
    EXPECT_EQ(ga().last_start("victoire"), GameAudio::NEVER);
    EXPECT_EQ(ga().starts("buzzer"), GameAudio::POOL);
    run(1.5); // the buzzers end and free the pool
    ga().sound("victoire");
    EXPECT_EQ(ga().starts("victoire"), 1);
}

TEST_F(EffectsTest, MutedOrNearZeroVolumePlaysNothing) {
    struct Case {
        bool muted;
        double volume;
    };
    // Each case tries the three ways in: effect, callout and countdown. Callouts mustn't wait in
    // the queue either, or they would be spoken late once the sound is back.
    for (const Case c : {Case{true, 0.55}, Case{false, 0.0}, Case{false, 0.0009}}) {
        game->muted = c.muted;
        game->volume = c.volume;
        ga().sound("clic");
        ga().queue_callout("kill", 1);
        ga().countdown_voice(3);
        EXPECT_EQ(ga().starts("clic"), 0);
        EXPECT_FALSE(ga().voice_playing());
        EXPECT_TRUE(ga().voice_queue.empty());
    }
    game->muted = false;
    // 0.001 is the lowest volume that plays, while 0.0009 above counts as silence.
    game->volume = 0.001;
    ga().sound("clic");
    EXPECT_EQ(ga().starts("clic"), 1);
}

TEST_F(EffectsTest, OnlyShotsAndHitsHaveARandomPitch) {
    double low = 2, high = 0;
    for (int i = 0; i < 300; ++i) {
        // The two keys take turns at 0.1 s, so the same key returns after 0.2 s, well beyond its
        // cooldown, and no request is refused.
        game->elapsed = i * 0.1;
        ga().sound(i % 2 ? "tir" : "impact");
        low = std::min(low, ga().last_pitch());
        high = std::max(high, ga().last_pitch());
        // No audio is mixed in this loop, so a sound wouldn't end by itself. Stopping slot 0 frees
        // it for the next one and keeps the pool from filling.
        ga().mixer().stop(0);
    }
    EXPECT_GE(low, 0.97);
    EXPECT_LE(high, 1.04);
    EXPECT_GT(high - low, 0.05); // spread over the range
    for (const char* key : {"clic", "bip", "depart", "victoire"}) {
        ga().sound(key);
        EXPECT_EQ(ga().last_pitch(), 1.0) << key;
    }
}

// The cue's waiting time is taken from the length of the recorded word, so a new recording shifts
// the buzzer with it. An unknown key has length 0.
TEST_F(EffectsTest, LengthsAreTheFilesOwnAndTheTowelCueWaitsForIt) {
    const double towel = ga().length("voice_towel");
    EXPECT_GT(towel, 0.5);
    EXPECT_LT(towel, 2.5);
    EXPECT_EQ(ga().length("absent"), 0.0);
    game->point_end_cue->start();
    EXPECT_NEAR(game->point_end_cue->remaining, towel + PointEndCue::AFTER_WORD, 1e-9);
    EXPECT_TRUE(ga().mixer().playing(GameAudio::TOWEL));
    game->point_end_cue->cancel();
    // The towel line has a slot of its own, so cancelling stops it without touching the effects.
    EXPECT_FALSE(ga().mixer().playing(GameAudio::TOWEL));
}

TEST_F(EffectsTest, CountdownBeepsAtTwoAndOneAndSpeaksAtThree) {
    ga().countdown_voice(2);
    EXPECT_EQ(ga().starts("countdown_beep"), 1);
    game->elapsed = 1.0;
    ga().countdown_voice(1);
    EXPECT_EQ(ga().starts("countdown_beep"), 2);
    EXPECT_FALSE(ga().voice_playing());
    // Three is a spoken line and adds no beep, so the beep count stays at 2 down to the end of the
    // test.
    ga().countdown_voice(3);
    EXPECT_EQ(ga().voice_line(), "three_seconds");
    for (int number : {0, 4}) {
        ga().countdown_voice(number); // each cue first clears the voice, then ignores the number
        EXPECT_FALSE(ga().voice_playing()) << number;
    }
    EXPECT_EQ(ga().starts("countdown_beep"), 2);
}

// Audio runs while the game is drawing, and an allocation there can cost a late frame. The mix
// includes an unknown key, so a failed lookup has to be free of allocations too.
TEST_F(EffectsTest, SoundsAndMixingAllocateNothingAfterSetUp) {
    run(0.5); // first frames may settle
    const char* keys[] = {"tir", "impact", "clic", "bip", "loader_empty", "countdown_beep", "absent"};
    // Counting starts here, after the set-up and the first half second, in which buffers may still
    // grow.
    AllocationCount allocations;
    for (int i = 0; i < 1000; ++i) {
        game->elapsed = 1.0 + i * 0.01;
        ga().sound(keys[i % 7], 0.5);
        if (i % 2 == 0) ga().music_tick(1.0 / 60, "home", false, true, 0.55);
    }
    for (int i = 0; i < 600; ++i)
        ga().music_tick(1.0 / 60, "home", false, true, 0.55);
    EXPECT_EQ(allocations.news(), 0u);
    // Shows that sounds really played. With every request refused, the count of zero above would
    // prove nothing.
    EXPECT_GT(ga().starts("tir"), 10);
}

// ---- voice callouts, on a live match

class VoiceTest : public AudioTest {
protected:
    // Points into the simulation owned by the game and is valid as long as that match is.
    Simulation* s = nullptr;
    void SetUp() override {
        AudioTest::SetUp();
        make({"--qa=match"});
        game->start_match(false);
        s = game->sim->simulation();
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(game->issue("ready"));
        // Steps through the countdown until the point is live. The bound of 400 turns a phase that
        // never comes into a failed check instead of an endless loop.
        for (int i = 0; i < 400 && s->phase != "live"; ++i)
            s->step(Main::STEP);
        ASSERT_EQ(s->phase, "live");
        // Events from the countdown are thrown away before the sound is installed, so none of them
        // is spoken in a test.
        s->events.clear();
        install();
    }
};

// Three queues wait behind one voice. The calls are queued as position, celebration, elimination
// and come out the other way round, so priority counts and not arrival.
TEST_F(VoiceTest, EliminationsComeFirstThenCheersThenPositions) {
    ga().queue_callout("kill", 1); // speaks at once
    ga().queue_tactical(communication(*s, "position"));
    ga().queue_tactical(communication(*s, "celebrate", 1));
    ga().queue_callout("lost", 2);
    EXPECT_EQ(ga().voice_line(), "voice_kill_1");
    EXPECT_EQ(run_voice(),
              (std::vector<std::string>{"voice_lost_2", "voice_celebrate", "voice_position_snake"}));
    EXPECT_TRUE(ga().voice_queue.empty() && ga().cheer_queue.empty() && ga().tactical_queue.empty());
}

TEST_F(VoiceTest, AThirdPositionCallWhileSpeakingIsDropped) {
    ga().queue_callout("kill", 3);
    for (const char* zone : {"dorito", "central", "snake50"}) {
        auto e = communication(*s, "position");
        e["zone"] = zone;
        ga().queue_tactical(e);
    }
    // Two position calls may wait. The third is refused and the earlier ones stay, so the zones
    // spoken are the first two.
    EXPECT_EQ(ga().tactical_queue.size(), 2u);
    EXPECT_EQ(run_voice(), (std::vector<std::string>{"voice_position_dorito", "voice_position_central"}));
}

TEST_F(VoiceTest, AnEliminationCutsACheerOrAPositionButNeverACelebration) {
    struct Case {
        const char* kind;
        bool cut;
    };
    for (const Case c :
         {Case{"push", true}, Case{"solid", true}, Case{"position", true}, Case{"celebrate", false}}) {
        SCOPED_TRACE(c.kind);
        // Clears the voice and the queues, since a line from the previous case would make this
        // call wait instead of speaking at once.
        ga().reset_callouts();
        ga().queue_tactical(communication(*s, c.kind));
        ASSERT_TRUE(ga().voice_playing());
        const std::string first = ga().voice_line();
        // This flag marks a line that an elimination may cut. It is false for a celebration,
        // though that came through queue_tactical as well.
        EXPECT_EQ(ga().tactical_speaking, c.cut);
        // Lets the line get under way, so the elimination meets a voice that is really speaking.
        run(0.2);
        ga().queue_callout("kill", 2);
        EXPECT_EQ(ga().voice_line(), c.cut ? "voice_kill_2" : first);
        const auto after = run_voice();
        // The cut line is not spoken again; the waiting callout comes after the celebration.
        EXPECT_EQ(after, c.cut ? std::vector<std::string>{} : std::vector<std::string>{"voice_kill_2"});
    }
}

TEST_F(VoiceTest, CheersOfAnOutPlayerOrPastTheirTimeAreSkipped) {
    ga().queue_callout("kill", 1);
    auto gone = communication(*s, "push", 1);
    // The player goes out after the call was built, and the call is still queued. The check
    // belongs to the moment of speaking, not to that of queuing.
    s->players[1].alive = false;
    auto late = communication(*s, "solid", 2);
    late["expires"] = s->point_time + 0.1;
    ga().queue_tactical(gone);
    ga().queue_tactical(late);
    ga().queue_tactical(communication(*s, "celebrate", 1)); // a celebration of an out player still plays
    // Moves past the 0.1 s left to the late cheer, while the celebration, with its 5 s, is still
    // valid.
    s->point_time += 0.5;
    EXPECT_EQ(run_voice(), (std::vector<std::string>{"voice_celebrate"}));
    // The cheer queue keeps the newest eight and drops the expired ones on append.
    ga().queue_callout("kill", 2);
    for (int i = 0; i < 10; ++i) {
        auto e = communication(*s, "solid", 3);
        // Expiry times run from +1 to +10 s. With eight kept, +1 and +2 are pushed out and the
        // front of the queue is +3. The elimination being spoken holds the voice, so nothing
        // leaves the queue in the meantime.
        e["expires"] = s->point_time + 1.0 + i;
        ga().queue_tactical(e);
    }
    ASSERT_EQ(ga().cheer_queue.size(), GameAudio::CHEER_LIMIT);
    EXPECT_DOUBLE_EQ(ga().cheer_queue.front()["expires"].get<double>(), s->point_time + 3.0);
    // At +5.5 the cheers for +3, +4 and +5 have run out. They are cleared when the next one is
    // appended, not as time passes.
    s->point_time += 5.5;
    auto fresh = communication(*s, "celebrate", 3);
    ga().queue_tactical(fresh);
    EXPECT_EQ(ga().cheer_queue.size(), 5u + 1u); // those expiring 6 to 10 s in survive, and the new one
}

// A call naming an opponent is checked again when it is about to be spoken: the speaker must see
// that opponent, who must still be in play. The zone comes from where the opponent stands then.
TEST_F(VoiceTest, APositionCallIsCheckedWhenItsTurnComes) {
    SimPlayer& speaker = s->players[0];
    SimPlayer& enemy = s->players[5];
    // Places on the field where the opponent stands at a named spot, seen and unseen.
    Vec2 seen{-1, -1}, hidden{-1, -1};
    const Vec2 home = enemy.pos;
    // Searches the field in half-unit steps until it has a spot of each kind. The places depend on
    // the layout, so fixed coordinates would break when that changes.
    for (double x = 1; x < 36 && (seen.x < 0 || hidden.x < 0); x += 0.5)
        for (double y = 2; y < 43 && (seen.x < 0 || hidden.x < 0); y += 0.5) {
            enemy.pos = {x, y};
            if (s->field_calls.announcement_at(*s, enemy).empty()) continue;
            (FieldCalls::visible(*s, speaker, enemy) ? seen : hidden) = enemy.pos;
        }
    // Without both spots the cases below would test nothing, so a failed search stops here.
    ASSERT_GE(seen.x, 0);
    ASSERT_GE(hidden.x, 0);
    enemy.pos = home;
    auto call = communication(*s, "position");
    call["enemy"] = 5;
    // Left empty on purpose: the zone heard at the end must be worked out from the opponent's
    // position.
    call["zone"] = "";
    struct Case {
        const char* name;
        Vec2 at;
        bool alive;
        bool spoken;
    };
    for (const Case& c : {Case{"seen", seen, true, true}, Case{"out of sight", hidden, true, false},
                          Case{"eliminated", seen, false, false}}) {
        SCOPED_TRACE(c.name);
        // Puts the opponent back in view and in play, as the case before may have moved or
        // eliminated it.
        enemy.pos = seen;
        enemy.alive = true;
        // Keeps the voice busy, so the position call has to wait and there is time to change the
        // opponent.
        ga().queue_callout("kill", 1);
        ga().queue_tactical(call);
        // Between the call and its turn the opponent moves or falls.
        enemy.pos = c.at;
        enemy.alive = c.alive;
        const auto lines = run_voice();
        if (c.spoken) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0], "voice_position_" + s->field_calls.announcement_at(*s, enemy));
        } else {
            EXPECT_TRUE(lines.empty());
        }
    }
    // A call by a player who is out, and one in another phase, are dropped too.
    enemy.alive = true;
    speaker.alive = false;
    ga().queue_tactical(communication(*s, "position"));
    EXPECT_FALSE(ga().voice_playing());
}

// The forfeited point as a player hears it: the towel line, a pause, the buzzer, nothing clipped.
// With VELKORA_AUDIO_CAPTURE naming a folder, the mix is also written there as towel.wav.
TEST_F(VoiceTest, TheTowelCueSpeaksWaitsThenSoundsTheBuzzer) {
    std::vector<float> heard;
    // Room for 5 s, more than the 4 s run below, so recording doesn't have to grow the buffer.
    heard.reserve(GameAudio::RATE * 5);
    auto* out = dynamic_cast<NullOutput*>(ga().output());
    ASSERT_NE(out, nullptr);
    out->record = &heard;
    // Full volume is the hardest case for the clipping check further down.
    game->volume = 1.0;
    ASSERT_TRUE(game->issue("forfeit"));
    const double word = ga().length("voice_towel");
    // 240 frames of 1/60 s make 4 s: the word, the pause and the buzzer.
    for (int i = 0; i < 60 * 4; ++i)
        frame(1.0 / 60);
    if (const char* folder = std::getenv("VELKORA_AUDIO_CAPTURE"))
        write_wav(std::filesystem::path(folder) / "towel.wav", heard, GameAudio::RATE);
    EXPECT_EQ(ga().starts("buzzer"), 1);
    ASSERT_GT(heard.size(), static_cast<std::size_t>(GameAudio::RATE * 3.5));
    float loudest = 0;
    for (float x : heard)
        loudest = std::max(loudest, std::fabs(x));
    // The mix is limited to 1.0, so a peak that reaches 0.999 would point to samples cut off at
    // the top.
    EXPECT_LT(loudest, 0.999f);
    const int rate = GameAudio::RATE;
    // The windows stay clear of the edges of each sound. Quiet until 0.9 s after the word and loud
    // from 1.05 s on pins the buzzer to about one second after it.
    EXPECT_GT(rms_db(heard, 0.05, word - 0.1, rate), -30.0);        // the line
    EXPECT_LT(rms_db(heard, word + 0.15, word + 0.9, rate), -60.0); // the wait after it
    EXPECT_GT(rms_db(heard, word + 1.05, word + 1.6, rate), -30.0); // the buzzer
}

TEST_F(VoiceTest, VolumeZeroEmptiesTheQueuesAndBadCountsAreIgnored) {
    // Counts outside the recorded lines are ignored, with no fallback to a neighbouring one.
    for (int count : {0, 6, -1})
        ga().queue_callout("kill", count);
    EXPECT_FALSE(ga().voice_playing());
    ga().queue_tactical(communication(*s, "reload")); // not voiced by the queues
    ga().queue_tactical(communication(*s, "cover"));
    EXPECT_FALSE(ga().voice_playing());
    ga().queue_callout("kill", 1);
    ga().queue_callout("kill", 2);
    ga().queue_tactical(communication(*s, "celebrate"));
    // Turned down while one line is speaking and two more are waiting. The waiting ones must be
    // dropped, or they would come out when the volume returns.
    game->volume = 0.0;
    EXPECT_TRUE(run_voice().empty()); // the line ends, and nothing follows
    EXPECT_TRUE(ga().voice_queue.empty() && ga().cheer_queue.empty() && ga().tactical_queue.empty());
}

// A reload is known by its player and serial number, and is marked as seen even when its sound is
// held back by the spacing.
TEST_F(VoiceTest, OneLoaderSoundPerReloadAndANewPointStartsAfresh) {
    game->elapsed = 50.0;
    s->players[0].reload = 1.0;
    s->players[0].reload_serial = 1;
    game->check_reload_cues();
    game->check_reload_cues(); // the same reload
    EXPECT_EQ(ga().starts("loader_empty"), 1);
    game->elapsed = 50.3; // another reload 0.3 s later: seen, silent
    s->players[1].reload = 1.0;
    game->check_reload_cues();
    EXPECT_EQ(ga().starts("loader_empty"), 1);
    // The spacing is over by now, so a sound here would mean that the silent reload had not been
    // marked.
    game->elapsed = 51.0;
    game->check_reload_cues();  // still the seen one
    s->players[6].reload = 1.0; // the other side's reloads are not cued
    game->check_reload_cues();
    EXPECT_EQ(ga().starts("loader_empty"), 1);
    s->players[0].reload_serial = 2; // a new reload of the first player
    game->check_reload_cues();
    EXPECT_EQ(ga().starts("loader_empty"), 2);
    // The next point forgets what was seen.
    game->elapsed = 53.0;
    s->point_number += 1;
    // The first player is still reloading with serial 2, already cued in the last point. Ending
    // the second player's reload leaves that one to account for the third sound.
    s->players[1].reload = 0;
    game->check_reload_cues();
    EXPECT_EQ(ga().starts("loader_empty"), 3);
    // The match id is part of the mark, so the same point number in another match also counts as
    // new.
    EXPECT_EQ(game->reload_notice_point, s->match_id + ":" + std::to_string(s->point_number));
}

} // namespace
} // namespace velkora::test
