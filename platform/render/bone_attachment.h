#pragma once
// A node that follows one bone of its parent skeleton: its transform is the bone's current global
// pose in the skeleton's frame, so children hang on the bone as it moves.
#include <string>

#include "platform/render/skeleton.h"

namespace velkora::render {

class BoneAttachment : public Node {
public:
    BoneAttachment(Skeleton* skeleton, int bone, std::string name = "BoneAttachment");
    // Adds an attachment as a child of the skeleton; null when the bone does not exist.
    static BoneAttachment* attach(Skeleton& skeleton, const std::string& bone_name);

    Skeleton* skeleton() const { return skeleton_; }
    int bone() const { return bone_; }
    QMatrix4x4 transform() const override;

private:
    Skeleton* skeleton_;
    int bone_;
};

} // namespace velkora::render
