#pragma once
// Draws a node tree with a camera and an environment into the current framebuffer:
// one shadow map for the first light, opaque items grouped by (mesh, material) into instanced
// draws, then transparent items back to front. One Renderer per GL context (view).
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include <QMatrix4x4>
#include <QOpenGLExtraFunctions>
#include <QSize>

#include "platform/render/camera.h"
#include "platform/render/environment.h"
#include "platform/render/node.h"

class QOpenGLShaderProgram;

namespace velkora::render {

class BoneTexture;
class Skin;

struct RenderStats {
    int draw_calls = 0; // all draws of the frame, shadow pass included
    int shadow_draw_calls = 0;
    int instances = 0;  // mesh copies drawn in the colour pass
    long triangles = 0; // colour pass
    long shadow_triangles = 0;
};

class Renderer : protected QOpenGLExtraFunctions {
public:
    Renderer();
    ~Renderer(); // with the context current
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    void initialize(); // with the context current
    void render(Node& root, const Camera& camera, const Environment& env, const QSize& pixels,
                unsigned framebuffer);
    const RenderStats& stats() const { return stats_; }

    // Overrides the environment's shadow map size when above 0; `shadows` off skips the pass.
    int shadow_map_size = 0;
    bool shadows = true;
    // Off draws every mesh at full detail (Mesh::levels ignored).
    bool detail_levels = true;

    // The GL name of a compiled program variant (tests; 0 when it failed to build).
    static std::string last_error();

    struct Program; // a compiled program variant, cached for the process

private:
    struct Item {
        Mesh* mesh;
        Mesh* shadow_mesh; // the lightest level, drawn by the shadow pass
        Material* material;
        QMatrix4x4 model;
        float depth;
        bool cast_shadow;
        const Skin* skin;
        int bone_row;
    };
    void collect(Node& node, const QMatrix4x4& parent, const QMatrix4x4& view, bool parent_visible,
                 float lod_pixels);
    // Pixels on screen of one metre at a view depth.
    float pixels_per_metre(float depth) const;
    Program* program_for(const Material* material, bool depth_only, bool skinned = false);
    void ensure_mesh(Mesh& mesh);
    unsigned vao_for(Mesh& mesh);
    void ensure_shadow_target();
    void draw_runs(std::vector<Item*>& items, bool depth_only, const QMatrix4x4& view_proj);
    void set_frame_uniforms(Program& p, bool depth_only, const QMatrix4x4& view_proj);
    void set_material_uniforms(Program& p, const Material& m);
    void apply_state(const Material& m, bool depth_only);
    void draw_sky(const QMatrix4x4& view_proj);

    bool initialized_ = false;
    bool gles_ = false;
    std::vector<Item> items_;
    std::vector<Item> shadow_items_;
    QSize pixels_;
    std::vector<float> instance_data_;
    unsigned instance_buffer_ = 0;
    std::size_t instance_capacity_ = 0;
    std::unordered_map<std::uint64_t, unsigned> vaos_;
    unsigned shadow_fbo_ = 0;
    unsigned shadow_texture_ = 0;
    int shadow_size_built_ = 0;
    int shadow_size_ = 2048;
    unsigned sky_vao_ = 0;
    QMatrix4x4 light_view_proj_;
    bool shadow_active_ = false;
    float shadow_texel_world_ = 0.0f;
    const Camera* camera_ = nullptr;
    const Environment* env_ = nullptr;
    std::uint64_t frame_ = 0;
    RenderStats stats_;
    std::unique_ptr<BoneTexture> bones_;
};

} // namespace velkora::render
