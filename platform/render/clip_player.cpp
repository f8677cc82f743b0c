/*
 * Plays a current clip over a list of older ones that are fading out, and writes the blended
 * result to bone poses. Calling play moves the running playback into the fades; advance moves the
 * clocks, drops finished fades, starts queued clips and ends in apply, which samples and mixes.
 * Tracks resolve to shared targets of skeleton, bone and type, cached per clip, so blending works
 * on plain indexes. Bindings are renewed when the root, the library or a clip's track list
 * changes.
 */
#include "platform/render/clip_player.h"

#include <algorithm>
#include <cmath>

namespace velkora::render {

namespace {
// Gives current_clip something lasting to return a reference to when no clip is set.
const std::string NO_CLIP;

QVector4D rest_value(const Skeleton& s, int bone, TrackType type) {
    const BonePose& r = s.bone_rest(bone);
    switch (type) {
    case TrackType::Position:
        return QVector4D(r.position, 0);
    case TrackType::Rotation:
        return ClipTrack::from_quaternion(r.rotation);
    case TrackType::Scale:
        return QVector4D(r.scale, 0);
    }
    return {};
}

QVector4D mix(TrackType type, const QVector4D& a, const QVector4D& b, float t) {
    if (type != TrackType::Rotation) return a + (b - a) * t;
    return ClipTrack::from_quaternion(
        QQuaternion::slerp(ClipTrack::to_quaternion(a), ClipTrack::to_quaternion(b), t).normalized());
}
} // namespace

ClipPlayer::ClipPlayer(std::string n) : Node(std::move(n)) {}

// Stopping also drops the fades and the queue, whose clips and names belong to the former library.
// Rebinding waits for the next apply.
void ClipPlayer::set_library(std::shared_ptr<ClipLibrary> library) {
    library_ = std::move(library);
    bound_ = false;
    stop();
}

void ClipPlayer::set_root(Node* root) {
    root_ = root;
    bound_ = false;
}

Skeleton* ClipPlayer::resolve(const std::string& node_path) const {
    Node* n = root();
    if (!n) return nullptr;
    std::size_t start = 0;
    while (n && start <= node_path.size()) {
        const std::size_t slash = node_path.find('/', start);
        const std::string part =
            node_path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!part.empty() && part != ".") {
            Node* next = nullptr;
            for (const auto& c : n->children())
                if (c->name == part) {
                    next = c.get();
                    break;
                }
            // Not a direct child: the first node of that name below (files nest the armature).
            if (!next && start == 0) next = n->find(part);
            n = next;
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return dynamic_cast<Skeleton*>(n);
}

// Clips that move the same property of the same bone get the same index, which lets layers be
// mixed slot by slot. A track that resolves to nothing gets −1 and is skipped when sampling.
int ClipPlayer::target_index(const ClipTrack& track) {
    Skeleton* s = resolve(track.node_path());
    if (!s) return -1;
    const int bone = s->find_bone(track.bone());
    if (bone < 0) return -1;
    for (std::size_t i = 0; i < targets_.size(); ++i)
        if (targets_[i].skeleton == s && targets_[i].bone == bone && targets_[i].type == track.type)
            return int(i);
    targets_.push_back({s, bone, track.type});
    return int(targets_.size()) - 1;
}

void ClipPlayer::rebind() {
    targets_.clear();
    bindings_.clear();
    bound_root_ = root();
    library_revision_ = library_ ? library_->revision() : 0;
    bound_ = true;
    // Every clip of the library binds now, so the written set covers all of them from the start.
    if (library_)
        for (const auto& c : library_->clips())
            binding_for(*c);
}

const ClipPlayer::Binding& ClipPlayer::binding_for(const Clip& clip) {
    Binding& b = bindings_[clip.uid()];
    // The stored revision is one ahead of the clip's, so a stored 0 never passes for a bound clip,
    // even one at revision 0. Rebinding a changed clip can append targets but removes none; only
    // rebind clears the list.
    if (b.revision == clip.revision() + 1 && b.targets.size() == clip.track_count()) return b;
    b.targets.resize(clip.track_count());
    for (std::size_t i = 0; i < clip.track_count(); ++i)
        b.targets[i] = target_index(clip.track(i));
    b.revision = clip.revision() + 1;
    return b;
}

// Ping-pong positions run over twice the length, so the position itself tells the direction: with
// length 2, position 5 wraps to 1, while 3 stays 3 and sample_time folds it back to 1. Linear
// looping turns −0.5 into 1.5. Without looping, both ends count as ended, whichever way the clip
// runs.
double ClipPlayer::wrap(const Clip& clip, double pos, bool* ended) {
    const double len = clip.length;
    if (ended) *ended = false;
    if (len <= 0) return 0.0;
    switch (clip.loop) {
    case LoopMode::Linear:
        pos = std::fmod(pos, len);
        return pos < 0 ? pos + len : pos;
    case LoopMode::PingPong:
        pos = std::fmod(pos, 2 * len);
        return pos < 0 ? pos + 2 * len : pos;
    case LoopMode::None:
        break;
    }
    if (pos >= len || pos <= 0) {
        if (ended) *ended = true;
    }
    return std::clamp(pos, 0.0, len);
}

double ClipPlayer::sample_time(const Clip& clip, double pos) {
    if (clip.loop == LoopMode::PingPong && pos > clip.length) return 2.0 * clip.length - pos;
    return pos;
}

void ClipPlayer::start(const std::shared_ptr<Clip>& clip, double speed) {
    current_ = {};
    current_.clip = clip;
    current_.speed = speed;
    // Backward playback has to start at the end, or it would finish on its first step.
    current_.pos = speed < 0 ? clip->length : 0.0;
    playing_ = true;
}

bool ClipPlayer::play(const std::string& clip_name, double blend, double speed) {
    auto clip = library_ ? library_->get(clip_name) : nullptr;
    if (!clip) return false;
    // Asking for the clip already running changes only its speed. Once it has finished, the same
    // call starts it again.
    if (playing_ && current_.clip && current_.clip->name == clip_name) {
        current_.speed = speed;
        return true;
    }
    if (current_.clip && blend > 0) {
        // The outgoing playback keeps its position and speed, so it goes on moving while it fades.
        // Without a blend time, older fades are cut off as well.
        Playback fading = current_;
        fading.blend_time = blend;
        fading.blend_left = blend;
        fades_.push_back(std::move(fading));
    } else {
        fades_.clear();
    }
    start(clip, speed);
    return true;
}

void ClipPlayer::queue(const std::string& clip_name) {
    if (!playing_)
        play(clip_name);
    else
        queue_.push_back(clip_name);
}

// Bone poses are left as last written; nothing here returns them to rest.
void ClipPlayer::stop() {
    current_ = {};
    fades_.clear();
    queue_.clear();
    playing_ = false;
}

const std::string& ClipPlayer::current_clip() const {
    return current_.clip ? current_.clip->name : NO_CLIP;
}

double ClipPlayer::position() const {
    return current_.clip ? sample_time(*current_.clip, current_.pos) : 0.0;
}

double ClipPlayer::current_weight() const {
    return fades_.empty() ? 1.0 : 1.0 - fades_.back().weight();
}

void ClipPlayer::advance(double dt) {
    if (!current_.clip) return;
    const double step = dt * speed_scale;
    for (auto& f : fades_) {
        f.pos = wrap(*f.clip, f.pos + step * f.speed, nullptr);
        // Fades run on scaled time but ignore each clip's own speed. The absolute value lets them
        // finish even when the speed scale is negative.
        f.blend_left -= std::abs(step);
    }
    // A finished fade leaves the mix together with everything older than it.
    for (std::size_t i = fades_.size(); i-- > 0;)
        if (fades_[i].blend_left <= 0) {
            // The scan runs from the newest fade back. If the second of three has finished, the
            // first two go and the third stays at the bottom of the mix.
            fades_.erase(fades_.begin(), fades_.begin() + long(i) + 1);
            break;
        }
    if (playing_) {
        bool ended = false;
        const double moved = current_.pos + step * current_.speed;
        current_.pos = wrap(*current_.clip, moved, &ended);
        // A forward clip at position 0 with a zero step is reported as ended by wrap; checking the
        // direction keeps it playing.
        const bool past = current_.speed >= 0 ? moved >= current_.clip->length : moved <= 0;
        if (ended && past && current_.clip->loop == LoopMode::None) {
            // This must be cleared before play: a queued clip of the same name would otherwise
            // count as already running and not restart. The loop passes over queued names that the
            // library lacks.
            playing_ = false;
            while (!queue_.empty()) {
                const std::string next = queue_.front();
                queue_.pop_front();
                if (play(next)) break;
            }
        }
    }
    // Also runs after the clip has ended, so its final pose is held.
    apply();
}

void ClipPlayer::seek(double time, bool update) {
    if (!current_.clip) return;
    current_.pos = wrap(*current_.clip, time, nullptr);
    if (update) apply();
}

void ClipPlayer::sample_into(const Playback& pb, std::vector<QVector4D>& out) {
    // Every slot starts at rest, so a bone that this clip does not animate blends towards its rest
    // pose and keeps nothing from an earlier clip.
    for (std::size_t m = 0; m < targets_.size(); ++m)
        out[m] = rest_value(*targets_[m].skeleton, targets_[m].bone, targets_[m].type);
    if (!pb.clip) return;
    const Clip& clip = *pb.clip;
    const Binding& b = binding_for(clip);
    const float t = float(sample_time(clip, pb.pos));
    for (std::size_t i = 0; i < b.targets.size(); ++i)
        if (b.targets[i] >= 0) out[std::size_t(b.targets[i])] = clip.track(i).sample(t);
}

void ClipPlayer::apply() {
    if (!current_.clip) return;
    if (!bound_ || bound_root_ != root() || (library_ && library_->revision() != library_revision_)) rebind();
    // Bind the clips in play first: a clip outside the library may add targets.
    for (const auto& f : fades_)
        binding_for(*f.clip);
    binding_for(*current_.clip);
    // Counted after binding, so the buffers cover all targets; the binding_for calls inside
    // sample_into then hit the cache and cannot lengthen the list.
    const std::size_t n = targets_.size();
    mix_.resize(n);
    layer_.resize(n);
    if (fades_.empty()) {
        sample_into(current_, mix_);
    } else {
        sample_into(fades_[0], mix_);
        // Folds layers from oldest to newest, each one weighted by what the fade beneath it has
        // given up. With fades A and B at weights 0.25 and 0.5 under current C, a position first
        // becomes 0.25 A + 0.75 B, then 0.125 A + 0.375 B + 0.5 C.
        for (std::size_t i = 1; i <= fades_.size(); ++i) {
            const Playback& top = i < fades_.size() ? fades_[i] : current_;
            sample_into(top, layer_);
            const float w = float(1.0 - fades_[i - 1].weight());
            for (std::size_t m = 0; m < n; ++m)
                mix_[m] = mix(targets_[m].type, mix_[m], layer_[m], w);
        }
    }
    for (std::size_t m = 0; m < n; ++m) {
        const Target& t = targets_[m];
        switch (t.type) {
        case TrackType::Position:
            t.skeleton->set_bone_pose_position(t.bone, mix_[m].toVector3D());
            break;
        case TrackType::Rotation:
            t.skeleton->set_bone_pose_rotation(t.bone, ClipTrack::to_quaternion(mix_[m]).normalized());
            break;
        case TrackType::Scale:
            t.skeleton->set_bone_pose_scale(t.bone, mix_[m].toVector3D());
            break;
        }
    }
}

} // namespace velkora::render
