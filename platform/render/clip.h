#pragma once
// An animation clip: tracks of keys, each naming its target by path ("<skeleton node>:<bone>"),
// sampled with interpolation. Rotations are full local bone poses (see skeleton.h), unit
// quaternions stored as (x, y, z, w); positions and scales as (x, y, z, 0).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QQuaternion>
#include <QVector3D>
#include <QVector4D>

namespace velkora::render {

enum class TrackType { Position, Rotation, Scale };
enum class Interpolation { Step, Linear };
enum class LoopMode { None, Linear, PingPong };

struct ClipTrack {
    std::string path;
    TrackType type = TrackType::Rotation;
    Interpolation interpolation = Interpolation::Linear;
    std::vector<float> times; // increasing
    std::vector<QVector4D> values;

    // The node part (before the colon) and the bone part (after it; empty without a colon).
    std::string node_path() const;
    std::string bone() const;
    std::size_t key_count() const { return times.size(); }
    // Inserts a key in time order; a key at the same time (within 1e-6 s) is replaced. Returns its index.
    std::size_t insert_key(float time, const QVector4D& value);
    std::size_t insert_key(float time, const QQuaternion& rotation);
    void clear_keys();
    // Interpolated value at a time (clamped to the first and last keys); rotations are spherically
    // interpolated along the shorter arc and normalised. An empty track answers the identity.
    QVector4D sample(float time) const;
    QQuaternion sample_rotation(float time) const;
    QVector3D sample_vector(float time) const;

    static QQuaternion to_quaternion(const QVector4D& v) { return QQuaternion(v.w(), v.x(), v.y(), v.z()); }
    static QVector4D from_quaternion(const QQuaternion& q) { return {q.x(), q.y(), q.z(), q.scalar()}; }
};

class Clip {
public:
    explicit Clip(std::string name = {}, float length = 0.0f, LoopMode loop = LoopMode::None);
    Clip(const Clip& other);
    Clip& operator=(const Clip& other);

    std::string name;
    float length;
    LoopMode loop;

    const std::vector<ClipTrack>& tracks() const { return tracks_; }
    std::size_t track_count() const { return tracks_.size(); }
    // Key edits go through here; the path and type of a track are fixed once added.
    ClipTrack& track(std::size_t i) { return tracks_[i]; }
    const ClipTrack& track(std::size_t i) const { return tracks_[i]; }
    int find_track(const std::string& path, TrackType type) const;
    std::size_t add_track(ClipTrack track);
    void remove_track(std::size_t i);
    // Removes every track for which the test holds; answers how many went.
    template <class F> std::size_t remove_tracks_if(F test) {
        std::size_t removed = 0;
        for (std::size_t i = tracks_.size(); i-- > 0;)
            if (test(tracks_[i])) {
                tracks_.erase(tracks_.begin() + long(i));
                ++removed;
            }
        if (removed) ++revision_;
        return removed;
    }
    // A deep copy (its own tracks and keys).
    std::shared_ptr<Clip> copy() const { return std::make_shared<Clip>(*this); }
    // Changes whenever tracks are added or removed (players rebind their targets then).
    std::uint64_t revision() const { return revision_; }
    // Unique to this clip object (a copy gets its own).
    std::uint64_t uid() const { return uid_; }

private:
    std::vector<ClipTrack> tracks_;
    std::uint64_t revision_ = 0;
    std::uint64_t uid_;
};

// Euler angles in the Y-X-Z convention: rotation = R_y(e.y) · R_x(e.x) · R_z(e.z), radians.
QVector3D euler_yxz(const QQuaternion& q);
QQuaternion from_euler_yxz(const QVector3D& e);

} // namespace velkora::render
