/*
 * Looks a bone up by name once, when attaching, then combines its current pose with the node's own
 * transform on each query.
 */
#include "platform/render/bone_attachment.h"

#include <memory>

namespace velkora::render {

BoneAttachment::BoneAttachment(Skeleton* skeleton, int bone, std::string name)
    : Node(std::move(name)), skeleton_(skeleton), bone_(bone) {}

BoneAttachment* BoneAttachment::attach(Skeleton& skeleton, const std::string& bone_name) {
    const int bone = skeleton.find_bone(bone_name);
    if (bone < 0) return nullptr;
    return skeleton.add_new<BoneAttachment>(&skeleton, bone, bone_name);
}

QMatrix4x4 BoneAttachment::transform() const {
    // Without a valid bone the node falls back to its own transform, like a plain node.
    if (!skeleton_ || !skeleton_->valid(bone_)) return Node::transform();
    // Attached directly under the skeleton: its local frame is the skeleton's.
    return skeleton_->bone_global_pose(bone_) * Node::transform();
}

} // namespace velkora::render
