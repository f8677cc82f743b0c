/*
 * Turns copies of a body model's animation clips into the library the figures play, and cuts an
 * arm-only library out of its reload clips. In refine, each copied clip first takes over the
 * articulation tracks, then goes through at most one crawl, reload or run step picked by its name,
 * and last gets its loop mode. A second pass gives the support hand its grip from the aiming
 * clips; it looks them up in the new library, so it can start only when the first pass has added
 * them. The reload layer filters tracks without retiming them, so its clips keep the timing of the
 * library passed in.
 */
#include "view3d/locomotion_clips.h"

#include <algorithm>
#include <array>
#include <set>

namespace velkora {

using render::Clip;
using render::ClipLibrary;
using render::ClipTrack;
using render::LoopMode;
using render::TrackType;

namespace {

bool starts(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}
// The size test must come first: for a string shorter than the suffix the unsigned subtraction
// would wrap round.
bool ends(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}
template <class List> bool starts_any(const std::string& s, const List& prefixes) {
    for (const char* p : prefixes)
        if (starts(s, p)) return true;
    return false;
}
// A braced list cannot be deduced as a template argument, so calls such as starts_any(bone,
// {"thigh_", "calf_"}) need this overload. The explicit template argument sends the call to the
// template and not back here.
bool starts_any(const std::string& s, std::initializer_list<const char*> prefixes) {
    return starts_any<std::initializer_list<const char*>>(s, prefixes);
}

constexpr std::array<const char*, 5> FINGERS = {"index_", "middle_", "ring_", "pinky_", "thumb_"};

} // namespace

LoopMode LocomotionClips::play_rule(const std::string& name) {
    return starts_any(name, {"Vers_", "Recharge", "Saut", "Glissade"}) ? LoopMode::None : LoopMode::Linear;
}

void LocomotionClips::articulate(Clip& clip, const Clip& articulation) {
    std::set<std::string> paths;
    for (const auto& t : articulation.tracks())
        paths.insert(t.path);
    // Only rotation tracks make way, so a bone's other tracks stay in the clip. Without this
    // removal a path would end up with two rotation tracks.
    clip.remove_tracks_if(
        [&](const ClipTrack& t) { return t.type == TrackType::Rotation && paths.count(t.path); });
    for (const auto& t : articulation.tracks())
        clip.add_track(t);
}

void LocomotionClips::refine_crawl(Clip& clip) {
    for (std::size_t i = 0; i < clip.track_count(); ++i) {
        ClipTrack& t = clip.track(i);
        const std::string bone = t.bone();
        if (t.type != TrackType::Rotation || !starts_any(bone, {"thigh_", "calf_", "foot_"})) continue;
        // The right leg's stretched pose comes half a cycle after the left's.
        const QQuaternion extension = t.sample_rotation(ends(bone, "_r") ? clip.length * 0.5f : 0.0f);
        // The extension pose is sampled before this loop overwrites the keys it came from. Each
        // key keeps 48% of its turn away from that pose: a key 50 degrees off ends 24 degrees off.
        for (auto& v : t.values)
            v = ClipTrack::from_quaternion(
                QQuaternion::slerp(extension, ClipTrack::to_quaternion(v), 0.48f).normalized());
    }
}

// From phase 0.43 to 0.73 the source stands still at 0.6, which holds that pose. Phase 0.38 lies
// halfway between the knots at 0.33 and 0.43 and gives 0.42 + 0.18 * 0.5 = 0.51. Input outside
// 0..1 is clamped.
double LocomotionClips::reload_source_phase(double phase) {
    static constexpr std::array<std::array<double, 2>, 7> KNOTS = {
        {{0.0, 0.0}, {0.18, 0.2}, {0.33, 0.42}, {0.43, 0.6}, {0.73, 0.6}, {0.83, 0.83}, {1.0, 1.0}}};
    phase = std::clamp(phase, 0.0, 1.0);
    for (std::size_t k = 0; k + 1 < KNOTS.size(); ++k) {
        const auto& a = KNOTS[k];
        const auto& b = KNOTS[k + 1];
        if (phase >= a[0] && phase <= b[0]) return a[1] + (b[1] - a[1]) * (phase - a[0]) / (b[0] - a[0]);
    }
    return 1.0;
}

// Replaces the keys of each track by 81 evenly spaced ones and leaves the clip length alone. In a
// 2 s clip key 40 sits at 1.0 s and takes the pose from 0.6 * 2 = 1.2 s. A second call would warp
// the warped keys again, so run it once per clip.
void LocomotionClips::retime_reload(Clip& clip) {
    const double length = clip.length;
    for (std::size_t i = 0; i < clip.track_count(); ++i) {
        ClipTrack& t = clip.track(i);
        // The copy keeps the old keys for sampling, as clear_keys empties the track itself.
        const ClipTrack source = t;
        t.clear_keys();
        t.times.reserve(81);
        t.values.reserve(81);
        for (int k = 0; k <= 80; ++k) {
            const double phase = k / 80.0;
            t.times.push_back(float(phase * length));
            t.values.push_back(source.sample(float(reload_source_phase(phase) * length)));
        }
    }
}

void LocomotionClips::lengthen_strides(Clip& clip) {
    for (std::size_t i = 0; i < clip.track_count(); ++i) {
        ClipTrack& t = clip.track(i);
        const std::string bone = t.bone();
        const bool thigh = starts(bone, "thigh_");
        if (t.type != TrackType::Rotation || t.values.empty() || !(thigh || starts(bone, "calf_"))) continue;
        // The first key is the rest pose the swing is measured from, and it keeps its direction.
        // Normalizing it makes the conjugate a true inverse.
        const QQuaternion reference = ClipTrack::to_quaternion(t.values[0]).normalized();
        const QQuaternion inverse = reference.conjugated();
        for (auto& v : t.values) {
            QVector3D e = render::euler_yxz(inverse * ClipTrack::to_quaternion(v));
            // Only the X angle grows: a thigh 30 degrees from its first key goes to 32.1, a calf
            // to 31.2.
            e.setX(e.x() * (thigh ? 1.07f : 1.04f));
            v = ClipTrack::from_quaternion((reference * render::from_euler_yxz(e)).normalized());
        }
    }
}

// The support hand is the right one for "Course_gauche" and "_MG" clips, the left one otherwise. A
// finger without a rotation track in the aiming clip keeps its own motion.
void LocomotionClips::refine_support_fingers(Clip& clip, const Clip& aiming) {
    const bool left = starts(clip.name, "Course_gauche") || ends(clip.name, "_MG");
    const std::string side = left ? "_r" : "_l";
    for (std::size_t i = 0; i < clip.track_count(); ++i) {
        ClipTrack& t = clip.track(i);
        const std::string bone = t.bone();
        if (t.type != TrackType::Rotation || !ends(bone, side) || !starts_any(bone, FINGERS)) continue;
        const int a = aiming.find_track(t.path, TrackType::Rotation);
        if (a < 0) continue;
        const QQuaternion grip = aiming.track(std::size_t(a)).sample_rotation(0.0f);
        t.clear_keys();
        // Equal keys at both ends hold the grip still through the whole clip.
        t.insert_key(0.0f, grip);
        t.insert_key(clip.length, grip);
    }
}

std::shared_ptr<ClipLibrary> LocomotionClips::refine(const ClipLibrary& model,
                                                     const ClipLibrary* articulation, bool preview) {
    auto library = std::make_shared<ClipLibrary>();
    for (const auto& source : model.clips()) {
        // Every clip is copied: the play rules below must not reach the model's own clips.
        auto clip = source->copy();
        const std::string& name = clip->name;
        if (articulation)
            if (auto art = articulation->get(name)) articulate(*clip, *art);
        if (name == "Ramper" || name == "Ramper_gauche") {
            refine_crawl(*clip);
        } else if (starts(name, "Recharge")) {
            if (!preview) retime_reload(*clip);
        } else if (name == "Course" || name == "Course_gauche" || name == "Course_basse" ||
                   name == "Course_basse_MG") {
            lengthen_strides(*clip);
        }
        clip->loop = play_rule(name);
        library->add(std::move(clip));
    }
    for (const auto& clip : library->clips()) {
        if (!starts_any(clip->name, {"Course", "Pas_", "Recul"})) continue;
        const bool left = starts(clip->name, "Course_gauche") || ends(clip->name, "_MG");
        if (auto aiming = library->get(left ? "Tir_gauche" : "Tir_droite"))
            refine_support_fingers(*clip, *aiming);
    }
    return library;
}

std::shared_ptr<ClipLibrary> LocomotionClips::reload_layer(const ClipLibrary& full) {
    auto library = std::make_shared<ClipLibrary>();
    for (const auto& source : full.clips()) {
        if (!starts(source->name, "Recharge")) continue;
        auto clip = source->copy();
        // Returning true removes the track. The test goes by bone alone, so tracks of every type
        // are filtered.
        clip->remove_tracks_if([](const ClipTrack& t) {
            const std::string bone = t.bone();
            if (bone == "marker" || bone == "reload_pod") return false;
            return !starts_any(bone, {"clavicle_", "upperarm_", "lowerarm_", "hand_", "index_", "middle_",
                                      "ring_", "pinky_", "thumb_"});
        });
        clip->loop = LoopMode::None;
        library->add(std::move(clip));
    }
    return library;
}

} // namespace velkora
