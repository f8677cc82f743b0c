/*
 * Keeps bones in a flat array and turns their local poses into skeleton-frame transforms on
 * demand. Pose setters write only the local value and call touch(), which bumps the version and
 * marks the globals stale; the next global getter recomputes all bones in one pass. Rest matrices
 * and their inverses work the same way under their own flag, so changing a pose does not recompute
 * them. Apart from the parent given to add_bone, bone indices are not range-checked.
 */
#include "platform/render/skeleton.h"

namespace velkora::render {

QMatrix4x4 BonePose::matrix() const {
    // Points are scaled first, then rotated, then moved: with scale 2, no rotation and position
    // (1,0,0), the point (1,0,0) lands on (3,0,0).
    QMatrix4x4 m;
    m.translate(position);
    m.rotate(rotation);
    m.scale(scale);
    return m;
}

Skeleton::Skeleton(std::string n) : Node(std::move(n)) {}

int Skeleton::add_bone(const std::string& bone_name, int parent, const BonePose& rest) {
    // With 3 bones the new index is 3 and parents -1 to 2 pass, so a bone cannot be its own
    // parent.
    if (index_.count(bone_name) || parent < -1 || parent >= bone_count()) return -1;
    const int i = bone_count();
    bones_.push_back({bone_name, parent, {}, rest, rest});
    if (parent >= 0) bones_[std::size_t(parent)].children.push_back(i);
    index_.emplace(bone_name, i);
    rest_dirty_ = true;
    touch();
    return i;
}

int Skeleton::find_bone(const std::string& bone_name) const {
    auto it = index_.find(bone_name);
    return it == index_.end() ? -1 : it->second;
}

// Leaves the current pose untouched; the bone takes up the new rest only through a reset.
void Skeleton::set_bone_rest(int bone, const BonePose& rest) {
    bones_[std::size_t(bone)].rest = rest;
    rest_dirty_ = true;
}

void Skeleton::set_bone_pose(int bone, const BonePose& pose) {
    bones_[std::size_t(bone)].pose = pose;
    touch();
}

void Skeleton::set_bone_pose_position(int bone, const QVector3D& position) {
    bones_[std::size_t(bone)].pose.position = position;
    touch();
}

void Skeleton::set_bone_pose_rotation(int bone, const QQuaternion& rotation) {
    bones_[std::size_t(bone)].pose.rotation = rotation;
    touch();
}

void Skeleton::set_bone_pose_scale(int bone, const QVector3D& scale) {
    bones_[std::size_t(bone)].pose.scale = scale;
    touch();
}

void Skeleton::set_bone_pose_rotation_from_rest(int bone, const QQuaternion& offset) {
    Bone& b = bones_[std::size_t(bone)];
    b.pose.rotation = (b.rest.rotation * offset).normalized();
    touch();
}

QQuaternion Skeleton::bone_pose_rotation_from_rest(int bone) const {
    const Bone& b = bones_[std::size_t(bone)];
    // Undoes the setter above: a rest of 30° and an offset of 20° about the same axis store 50°,
    // and this returns 20°.
    return (b.rest.rotation.inverted() * b.pose.rotation).normalized();
}

void Skeleton::reset_bone_pose(int bone) {
    Bone& b = bones_[std::size_t(bone)];
    b.pose = b.rest;
    touch();
}

void Skeleton::reset_pose() {
    for (auto& b : bones_)
        b.pose = b.rest;
    touch();
}

void Skeleton::update_globals() const {
    if (!dirty_) return;
    const std::size_t n = bones_.size();
    global_.resize(n);
    global_rotation_.resize(n);
    // Parents always precede their children (add_bone refuses anything else).
    for (std::size_t i = 0; i < n; ++i) {
        const Bone& b = bones_[i];
        const QMatrix4x4 local = b.pose.matrix();
        if (b.parent < 0) {
            global_[i] = local;
            global_rotation_[i] = b.pose.rotation;
        } else {
            global_[i] = global_[std::size_t(b.parent)] * local;
            // Rotations are chained apart from the matrices, so scale never has to be separated
            // out of them.
            global_rotation_[i] = global_rotation_[std::size_t(b.parent)] * b.pose.rotation;
        }
    }
    dirty_ = false;
}

// The reference points into a vector that the refresh after an add_bone may reallocate, so don't
// hold it across one.
const QMatrix4x4& Skeleton::bone_global_pose(int bone) const {
    update_globals();
    return global_[std::size_t(bone)];
}

QQuaternion Skeleton::bone_global_rotation(int bone) const {
    update_globals();
    return global_rotation_[std::size_t(bone)].normalized();
}

QVector3D Skeleton::bone_global_origin(int bone) const {
    return bone_global_pose(bone).column(3).toVector3D();
}

void Skeleton::refresh_rest() const {
    if (!rest_dirty_) return;
    const std::size_t n = bones_.size();
    global_rest_.resize(n);
    global_rest_inverse_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Bone& b = bones_[i];
        global_rest_[i] =
            b.parent < 0 ? b.rest.matrix() : global_rest_[std::size_t(b.parent)] * b.rest.matrix();
        global_rest_inverse_[i] = global_rest_[i].inverted();
    }
    rest_dirty_ = false;
}

const QMatrix4x4& Skeleton::bone_global_rest(int bone) const {
    refresh_rest();
    return global_rest_[std::size_t(bone)];
}

const QMatrix4x4& Skeleton::bone_global_rest_inverse(int bone) const {
    refresh_rest();
    return global_rest_inverse_[std::size_t(bone)];
}

} // namespace velkora::render
