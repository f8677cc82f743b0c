/*
 * Collects the skins of a frame into rows and writes their joint matrices to a float texture. The
 * calls go in order: begin_frame, row_of for the skins drawn, then upload. Skins are held by raw
 * pointer, so they must live until upload has read their palettes.
 */
#include "platform/render/bone_texture.h"

#include <algorithm>

#include "platform/render/skin.h"

namespace velkora::render {

void BoneTexture::begin_frame() {
    rows_.clear();
    skins_.clear();
}

int BoneTexture::row_of(const Skin* skin) {
    // The row offered is the current count, so a new skin takes the next free row and a known one
    // keeps its own.
    auto [it, fresh] = rows_.emplace(skin, int(skins_.size()));
    if (fresh) skins_.push_back(skin);
    return it->second;
}

void BoneTexture::upload(QOpenGLExtraFunctions& gl) {
    if (skins_.empty()) return;
    const int rows = int(skins_.size());
    gl.glActiveTexture(GL_TEXTURE0 + UNIT);
    // Storage only grows, doubling from at least 16: 40 rows need 64. The new texture starts
    // without contents, which the row uploads below then supply.
    if (!name_ || rows > capacity_) {
        if (name_) gl.glDeleteTextures(1, &name_);
        capacity_ = std::max(16, capacity_);
        while (capacity_ < rows)
            capacity_ *= 2;
        gl.glGenTextures(1, &name_);
        gl.glBindTexture(GL_TEXTURE_2D, name_);
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, MAX_JOINTS * 3, capacity_, 0, GL_RGBA, GL_FLOAT,
                        nullptr);
        // Texels hold matrix rows, so filtering must not blend neighbours; GL_NEAREST also spares
        // the texture from needing mipmaps.
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    gl.glBindTexture(GL_TEXTURE_2D, name_);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    for (int r = 0; r < rows; ++r) {
        const auto& palette = skins_[std::size_t(r)]->palette();
        const int joints = std::min<int>(int(palette.size()), MAX_JOINTS);
        if (joints == 0) continue;
        texels_.resize(std::size_t(joints) * 12);
        for (int j = 0; j < joints; ++j) {
            const float* m = palette[std::size_t(j)].constData(); // column major
            float* o = &texels_[std::size_t(j) * 12];
            // Transposes to row order and drops the constant last row: the x translation, m[12],
            // lands in o[3].
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 4; ++col)
                    o[row * 4 + col] = m[col * 4 + row];
        }
        gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, r, joints * 3, 1, GL_RGBA, GL_FLOAT, texels_.data());
    }
    gl.glActiveTexture(GL_TEXTURE0);
}

void BoneTexture::release(QOpenGLExtraFunctions& gl) {
    if (name_) gl.glDeleteTextures(1, &name_);
    name_ = 0;
    capacity_ = 0;
}

} // namespace velkora::render
