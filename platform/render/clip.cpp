/*
 * Stores animation keys, samples them at a time, and converts rotations to and from Euler angles.
 * A track keeps its times and values as parallel arrays in time order, which the binary searches
 * rely on. A clip pairs an identity with a revision counter, so that users can cache what they
 * derive from its tracks and notice when the list changes.
 */
#include "platform/render/clip.h"

#include <algorithm>
#include <cmath>

#include <QMatrix3x3>

namespace velkora::render {

std::string ClipTrack::node_path() const {
    const auto colon = path.find(':');
    return colon == std::string::npos ? path : path.substr(0, colon);
}

std::string ClipTrack::bone() const {
    const auto colon = path.find(':');
    return colon == std::string::npos ? std::string() : path.substr(colon + 1);
}

std::size_t ClipTrack::insert_key(float time, const QVector4D& value) {
    // Searching from slightly before the time also finds a key that lies just under it, so a
    // near-duplicate is overwritten and not added beside it.
    auto it = std::lower_bound(times.begin(), times.end(), time - 1e-6f);
    const auto i = std::size_t(it - times.begin());
    if (it != times.end() && std::abs(*it - time) <= 1e-6f) {
        values[i] = value;
        return i;
    }
    times.insert(it, time);
    values.insert(values.begin() + long(i), value);
    return i;
}

std::size_t ClipTrack::insert_key(float time, const QQuaternion& rotation) {
    return insert_key(time, from_quaternion(rotation));
}

void ClipTrack::clear_keys() {
    times.clear();
    values.clear();
}

QVector4D ClipTrack::sample(float time) const {
    // Both arrays are public and may differ in length; only complete pairs are sampled.
    const std::size_t n = std::min(times.size(), values.size());
    if (n == 0)
        return type == TrackType::Rotation ? QVector4D(0, 0, 0, 1)
                                           : (type == TrackType::Scale ? QVector4D(1, 1, 1, 0) : QVector4D());
    if (n == 1 || time <= times[0]) return values[0];
    if (time >= times[n - 1]) return values[n - 1];
    // The clamps above leave a time strictly inside the range, so b is from 1 to n − 1. With keys
    // at 0, 1 and 2, time 1 gives a = 1, b = 2 and t = 0: a key's own time answers its own value,
    // also with Step.
    const auto it = std::upper_bound(times.begin(), times.begin() + long(n), time);
    const std::size_t b = std::size_t(it - times.begin());
    const std::size_t a = b - 1;
    if (interpolation == Interpolation::Step) return values[a];
    const float span = times[b] - times[a];
    const float t = span > 0 ? (time - times[a]) / span : 0.0f;
    if (type == TrackType::Rotation) {
        const QQuaternion q = QQuaternion::slerp(to_quaternion(values[a]), to_quaternion(values[b]), t);
        return from_quaternion(q.normalized());
    }
    return values[a] + (values[b] - values[a]) * t;
}

QQuaternion ClipTrack::sample_rotation(float time) const {
    return to_quaternion(sample(time)).normalized();
}

QVector3D ClipTrack::sample_vector(float time) const {
    return sample(time).toVector3D();
}

namespace {
std::uint64_t next_clip_uid() {
    static std::uint64_t next = 1;
    return next++;
}
} // namespace

Clip::Clip(std::string n, float len, LoopMode l)
    : name(std::move(n)), length(len), loop(l), uid_(next_clip_uid()) {}

// The copy takes a fresh uid, so a cache keyed by uid cannot mistake it for its source once the
// two are edited apart.
Clip::Clip(const Clip& o)
    : name(o.name), length(o.length), loop(o.loop), tracks_(o.tracks_), revision_(o.revision_),
      uid_(next_clip_uid()) {}

// Assignment keeps this object's uid and advances its own revision. Taking over the source's
// revision could repeat a number already cached for this uid and hide the change.
Clip& Clip::operator=(const Clip& o) {
    if (this == &o) return *this;
    name = o.name;
    length = o.length;
    loop = o.loop;
    tracks_ = o.tracks_;
    ++revision_;
    return *this;
}

int Clip::find_track(const std::string& path, TrackType type) const {
    for (std::size_t i = 0; i < tracks_.size(); ++i)
        if (tracks_[i].type == type && tracks_[i].path == path) return int(i);
    return -1;
}

std::size_t Clip::add_track(ClipTrack track) {
    tracks_.push_back(std::move(track));
    ++revision_;
    return tracks_.size() - 1;
}

void Clip::remove_track(std::size_t i) {
    if (i >= tracks_.size()) return;
    tracks_.erase(tracks_.begin() + long(i));
    ++revision_;
}

QVector3D euler_yxz(const QQuaternion& q) {
    const QMatrix3x3 m = q.normalized().toRotationMatrix();
    // Rounding can push the element just past ±1, where asin would give NaN. In this convention
    // m(1, 2) is −sin x, and the remaining angles come from ratios in which cos x cancels.
    const float s = std::clamp(-m(1, 2), -1.0f, 1.0f);
    const float a = std::asin(s);
    if (std::abs(s) < 0.99999f) return {a, std::atan2(m(0, 2), m(2, 2)), std::atan2(m(1, 0), m(1, 1))};
    // Gimbal lock: the turns about y and z share one axis; put it all on y.
    return {a, std::atan2(-m(2, 0), m(0, 0)), 0.0f};
}

QQuaternion from_euler_yxz(const QVector3D& e) {
    // Qt's axis-angle constructor takes degrees, while the angles here are in radians.
    constexpr float DEG = 180.0f / float(M_PI);
    return QQuaternion::fromAxisAndAngle(0, 1, 0, e.y() * DEG) *
           QQuaternion::fromAxisAndAngle(1, 0, 0, e.x() * DEG) *
           QQuaternion::fromAxisAndAngle(0, 0, 1, e.z() * DEG);
}

} // namespace velkora::render
