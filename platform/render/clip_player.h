#pragma once
// Plays the clips of one library on the skeletons under a root node. It moves only when told:
// `advance` (time passes and the pose is written) and `seek` (jump, written at once when asked);
// nothing runs on its own, so the owner decides every frame's work.
//
// Targets: a track path "<node path>:<bone>" names a skeleton node relative to the root (the
// player's parent unless set) and one of its bones. The player writes every bone component
// (position, rotation, scale) that some clip of its library keys; a bone component the current
// clip has no track for is written with its REST value, so a clip never inherits the previous
// clip's pose on bones it leaves alone. Components that no clip of the library keys are never
// touched, which lets a second player (a layer) override only its own tracks.
//
// Cross-fades: `play` with a blend time keeps the previous clip running underneath and mixes it
// out linearly over that time (rotations spherically); several fades can overlap.
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/clip_library.h"
#include "platform/render/node.h"
#include "platform/render/skeleton.h"

namespace velkora::render {

class ClipPlayer : public Node {
public:
    explicit ClipPlayer(std::string name = "AnimationPlayer");

    void set_library(std::shared_ptr<ClipLibrary> library);
    const std::shared_ptr<ClipLibrary>& library() const { return library_; }
    bool has_clip(const std::string& clip_name) const { return library_ && library_->has(clip_name); }
    // The node that track paths start from; null means the player's parent.
    void set_root(Node* root);
    Node* root() const { return root_ ? root_ : parent(); }

    // Starts a clip (false when the library lacks it). Playing the clip that is already playing only
    // changes its speed. With blend > 0 the previous clip fades out over `blend` seconds.
    bool play(const std::string& clip_name, double blend = 0.0, double speed = 1.0);
    // Plays the clip after the current one-shot clip and the clips queued before it end; when
    // nothing plays it starts at once.
    void queue(const std::string& clip_name);
    void clear_queue() { queue_.clear(); }
    const std::deque<std::string>& queued() const { return queue_; }
    // Moves time by dt × speed_scale (fades included) and writes the pose.
    void advance(double dt);
    // Moves the current clip to `time` (wrapped or clamped by its loop mode); writes the pose when asked.
    void seek(double time, bool update = true);
    // Forgets the current clip, the fades and the queue without writing any pose.
    void stop();
    // Writes the pose of the current state.
    void apply();

    bool is_playing() const { return playing_; }
    const std::string& current_clip() const;
    std::shared_ptr<Clip> current() const { return current_.clip; }
    double position() const;
    double length() const { return current_.clip ? current_.clip->length : 0.0; }
    // Weight of the current clip in the mix (1 when no fade runs).
    double current_weight() const;
    std::size_t fade_count() const { return fades_.size(); }

    double speed_scale = 1.0;

private:
    struct Playback {
        std::shared_ptr<Clip> clip;
        double pos = 0.0; // PingPong: 0..2 × length, folded when sampled
        double speed = 1.0;
        double blend_time = 0.0;
        double blend_left = 0.0;
        double weight() const { return blend_time > 0 ? std::clamp(blend_left / blend_time, 0.0, 1.0) : 0.0; }
    };
    struct Target {
        Skeleton* skeleton;
        int bone;
        TrackType type;
    };
    struct Binding {
        std::uint64_t revision = 0;
        std::vector<int> targets; // per track: index into targets_, −1 when it names nothing
    };

    void rebind();
    const Binding& binding_for(const Clip& clip);
    int target_index(const ClipTrack& track);
    Skeleton* resolve(const std::string& node_path) const;
    static double wrap(const Clip& clip, double pos, bool* ended);
    static double sample_time(const Clip& clip, double pos);
    void sample_into(const Playback& pb, std::vector<QVector4D>& out);
    void start(const std::shared_ptr<Clip>& clip, double speed);

    std::shared_ptr<ClipLibrary> library_;
    std::uint64_t library_revision_ = 0;
    Node* root_ = nullptr;
    Node* bound_root_ = nullptr;
    bool bound_ = false;
    std::vector<Target> targets_;
    std::unordered_map<std::uint64_t, Binding> bindings_; // by clip uid
    Playback current_;
    std::vector<Playback> fades_; // oldest first
    std::deque<std::string> queue_;
    bool playing_ = false;
    std::vector<QVector4D> mix_, layer_;
};

} // namespace velkora::render
