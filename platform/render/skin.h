#pragma once
// Binds the joint indices of a skinned mesh to the bones of one skeleton instance. The joint
// matrices (bone global pose × inverse bind) are in the skeleton's frame; the renderer draws a
// skinned surface in the skeleton node's frame.
#include <memory>
#include <string>
#include <vector>

#include <QMatrix4x4>

#include "platform/render/skeleton.h"

namespace velkora::render {

// What a file says of a skin: joint names in joint order and their inverse bind matrices.
struct SkinData {
    std::vector<std::string> joints;
    std::vector<QMatrix4x4> inverse_binds;
};

class Skin {
public:
    Skin(std::shared_ptr<const SkinData> data, Skeleton* skeleton);

    Skeleton* skeleton() const { return skeleton_; }
    const std::shared_ptr<const SkinData>& data() const { return data_; }
    int joint_count() const { return int(joint_bones_.size()); }
    // Bone of a joint, −1 when the skeleton lacks it (the joint then stays at its bind pose).
    int joint_bone(int joint) const { return joint_bones_[std::size_t(joint)]; }
    // Joint index of a bone name, −1 when the skin does not bind it.
    int joint_of(const std::string& bone_name) const;
    // Joint matrices for the current pose (recomputed only after the pose changed).
    const std::vector<QMatrix4x4>& palette() const;

private:
    std::shared_ptr<const SkinData> data_;
    Skeleton* skeleton_;
    std::vector<int> joint_bones_;
    mutable std::vector<QMatrix4x4> palette_;
    mutable std::uint64_t version_ = 0;
};

} // namespace velkora::render
