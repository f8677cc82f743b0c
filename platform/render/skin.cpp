/*
 * Looks up each joint name in the skeleton once, at construction, then multiplies bone poses by
 * inverse bind matrices whenever the skeleton's pose version differs from the one last used.
 * Without a skeleton the palette keeps the identity matrices it was sized with.
 */
#include "platform/render/skin.h"

namespace velkora::render {

Skin::Skin(std::shared_ptr<const SkinData> data, Skeleton* skeleton)
    : data_(std::move(data)), skeleton_(skeleton) {
    const std::size_t n = data_ ? data_->joints.size() : 0;
    joint_bones_.resize(n, -1);
    for (std::size_t j = 0; j < n; ++j)
        joint_bones_[j] = skeleton_ ? skeleton_->find_bone(data_->joints[j]) : -1;
    palette_.resize(n);
}

int Skin::joint_of(const std::string& bone_name) const {
    if (!data_) return -1;
    for (std::size_t j = 0; j < data_->joints.size(); ++j)
        if (data_->joints[j] == bone_name) return int(j);
    return -1;
}

const std::vector<QMatrix4x4>& Skin::palette() const {
    if (!skeleton_ || version_ == skeleton_->pose_version()) return palette_;
    for (std::size_t j = 0; j < joint_bones_.size(); ++j) {
        const int b = joint_bones_[j];
        // A joint with no inverse bind matrix gets identity here, so its entry is the bone's
        // global pose alone.
        const QMatrix4x4& inv = j < data_->inverse_binds.size() ? data_->inverse_binds[j] : QMatrix4x4();
        palette_[j] = b >= 0 ? skeleton_->bone_global_pose(b) * inv : QMatrix4x4();
    }
    version_ = skeleton_->pose_version();
    return palette_;
}

} // namespace velkora::render
