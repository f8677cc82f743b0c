#pragma once
// Bones with a rest pose and a current pose, posed in code or by clip players.
//
// Pose convention: every pose this class stores, returns or takes through `set_bone_pose*` is the
// bone's FULL local transform in its parent bone's frame (what glTF stores and what clips key), not
// an offset from the rest pose. Formulas written for rest-relative rotations (pose = rest × offset)
// go through `set_bone_pose_rotation_from_rest` / `bone_pose_rotation_from_rest`, which convert.
//
// Global poses are in the skeleton node's own frame: global(b) = global(parent(b)) × pose(b).
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <QMatrix4x4>
#include <QQuaternion>
#include <QVector3D>

#include "platform/render/node.h"

namespace velkora::render {

struct BonePose {
    QVector3D position;
    QQuaternion rotation;
    QVector3D scale{1, 1, 1};
    QMatrix4x4 matrix() const;
};

class Skeleton : public Node {
public:
    explicit Skeleton(std::string name = "Skeleton");

    // Adds a bone; its parent (or −1) must already exist. Returns the new index, or −1 when the
    // name is taken or the parent is invalid.
    int add_bone(const std::string& bone_name, int parent, const BonePose& rest);
    int bone_count() const { return int(bones_.size()); }
    int find_bone(const std::string& bone_name) const;
    const std::string& bone_name(int bone) const { return bones_[std::size_t(bone)].name; }
    int bone_parent(int bone) const { return bones_[std::size_t(bone)].parent; }
    const std::vector<int>& bone_children(int bone) const { return bones_[std::size_t(bone)].children; }
    bool valid(int bone) const { return bone >= 0 && bone < bone_count(); }

    const BonePose& bone_rest(int bone) const { return bones_[std::size_t(bone)].rest; }
    void set_bone_rest(int bone, const BonePose& rest);

    // Full local pose.
    const BonePose& bone_pose(int bone) const { return bones_[std::size_t(bone)].pose; }
    void set_bone_pose(int bone, const BonePose& pose);
    void set_bone_pose_position(int bone, const QVector3D& position);
    void set_bone_pose_rotation(int bone, const QQuaternion& rotation);
    void set_bone_pose_scale(int bone, const QVector3D& scale);
    // Rest-relative rotation: the pose rotation becomes rest rotation × offset.
    void set_bone_pose_rotation_from_rest(int bone, const QQuaternion& offset);
    QQuaternion bone_pose_rotation_from_rest(int bone) const;
    void reset_bone_pose(int bone);
    void reset_pose();

    // Global pose in the skeleton's frame, refreshed on demand after any pose change.
    const QMatrix4x4& bone_global_pose(int bone) const;
    // Rotation part of the global pose (composed from the local rotations; bones are unscaled).
    QQuaternion bone_global_rotation(int bone) const;
    QVector3D bone_global_origin(int bone) const;
    // Global rest pose (global of the rest poses) and its inverse, computed once per rest change.
    const QMatrix4x4& bone_global_rest(int bone) const;
    const QMatrix4x4& bone_global_rest_inverse(int bone) const;
    // Brings the global poses up to date now (the getters also do it when needed).
    void update_globals() const;
    // Bumped by every pose change: lets readers (skins, attachments) skip unchanged skeletons.
    std::uint64_t pose_version() const { return version_; }

private:
    struct Bone {
        std::string name;
        int parent = -1;
        std::vector<int> children;
        BonePose rest;
        BonePose pose;
    };
    void touch() {
        ++version_;
        dirty_ = true;
    }
    void refresh_rest() const;

    std::vector<Bone> bones_;
    std::unordered_map<std::string, int> index_;
    std::uint64_t version_ = 1;
    mutable bool dirty_ = true;
    mutable bool rest_dirty_ = true;
    mutable std::vector<QMatrix4x4> global_;
    mutable std::vector<QQuaternion> global_rotation_;
    mutable std::vector<QMatrix4x4> global_rest_;
    mutable std::vector<QMatrix4x4> global_rest_inverse_;
};

} // namespace velkora::render
