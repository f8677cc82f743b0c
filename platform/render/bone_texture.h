#pragma once
// The joint matrices of every skin drawn in a frame, in one float texture: one row per skin,
// three texels per joint (the rows of its 3 × 4 affine matrix). A skinned draw reads its row from
// a per-instance attribute, so copies of one skinned mesh still draw in one instanced call.
#include <unordered_map>
#include <vector>

#include <QOpenGLExtraFunctions>

namespace velkora::render {

class Skin;

class BoneTexture {
public:
    static constexpr int MAX_JOINTS = 256;
    static constexpr int UNIT = 15; // texture unit the skinned programs read

    // Forgets last frame's skins.
    void begin_frame();
    // The row of a skin this frame (added on first call).
    int row_of(const Skin* skin);
    // Uploads the rows (current context) and binds the texture to UNIT.
    void upload(QOpenGLExtraFunctions& gl);
    bool empty() const { return skins_.empty(); }
    void release(QOpenGLExtraFunctions& gl);

private:
    std::unordered_map<const Skin*, int> rows_;
    std::vector<const Skin*> skins_;
    std::vector<float> texels_;
    unsigned name_ = 0;
    int capacity_ = 0;
};

} // namespace velkora::render
