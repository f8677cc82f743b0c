/*
 * Draws a node tree with one render call: collect flattens it into items, joint matrices go into a
 * bone texture, and the sorted items are drawn as instanced runs, first into a shadow map and then
 * into the given framebuffer as opaque, sky and transparent. Linked programs sit in a process-wide
 * cache keyed by share group, while vertex arrays, the instance buffer and the shadow map belong
 * to one Renderer. render stores the camera, environment and size in members that its helpers
 * read, so those helpers only make sense during that call. A GL context must be current
 * throughout.
 */
#include "platform/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include <QOpenGLContext>
#include <QOpenGLShaderProgram>

#include "platform/render/bone_texture.h"
#include "platform/render/color.h"
#include "platform/render/glsl_templates.h"
#include "platform/render/skeleton.h"
#include "platform/render/skin.h"

namespace velkora::render {

namespace {
// Position 3, normal 3, colour 4 and two UV sets of 2 each, which makes 56 bytes per vertex.
// ensure_mesh writes this order and vao_for describes it to GL, so the two change together.
constexpr int VERTEX_FLOATS = 14;
constexpr int INSTANCE_LOCATION = 8;
constexpr int NORMAL_LOCATION = 12;
// 16 + 9 + 1 floats, 104 bytes per instance.
constexpr int INSTANCE_FLOATS = 26; // model matrix, the normal matrix's three columns, bone row
constexpr int BONE_ROW_LOCATION = 15;
constexpr int JOINTS_LOCATION = 5;
constexpr int WEIGHTS_LOCATION = 6;
std::string g_last_error;

QVector3D linear(const QVector3D& srgb) {
    return srgb_to_linear(srgb);
}

// The search resumes behind the inserted text, so a replacement that contains the searched word is
// not expanded again and the loop ends.
void replace_all(std::string& s, const std::string& from, const std::string& to) {
    for (std::size_t pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size()))
        s.replace(pos, from.size(), to);
}
} // namespace

// A linked program with its uniform locations. owner and frame record which Renderer last set the
// frame uniforms and when; programs are shared between renderers, so either one differing means
// the values have to be sent again.
struct Renderer::Program {
    std::unique_ptr<QOpenGLShaderProgram> gl;
    std::unordered_map<std::string, int> locations;
    const void* owner = nullptr;
    std::uint64_t frame = 0;
    // A name the program does not use yields -1, which is cached as well. Qt ignores a uniform set
    // at -1, so callers can set uniforms that a given variant lacks.
    int location(const std::string& name) {
        auto it = locations.find(name);
        if (it != locations.end()) return it->second;
        const int loc = gl->uniformLocation(name.c_str());
        locations.emplace(name, loc);
        return loc;
    }
};

namespace {
// Everything that changes the built source, plus the share group, because a GL program name means
// something only within its own group. operator< has to cover each field, or two different
// variants would share one map entry.
struct ProgramKey {
    const void* share_group;
    std::uint64_t shader;
    bool unlit;
    bool depth;
    bool skinned;
    bool operator<(const ProgramKey& o) const {
        return std::tie(share_group, shader, unlit, depth, skinned) <
               std::tie(o.share_group, o.shader, o.unlit, o.depth, o.skinned);
    }
};
} // namespace

// One map for the whole process, so a second view in the same share group finds programs already
// linked.
static std::map<ProgramKey, std::unique_ptr<Renderer::Program>>& program_cache() {
    static std::map<ProgramKey, std::unique_ptr<Renderer::Program>> cache;
    return cache;
}

std::string Renderer::last_error() {
    return g_last_error;
}

Renderer::Renderer() = default;

// Deleting GL names takes a current context, so without one the destructor leaves them alone. The
// owner makes the right context current first, as RenderView's destructor does.
Renderer::~Renderer() {
    if (!initialized_ || !QOpenGLContext::currentContext()) return;
    for (auto& [id, vao] : vaos_)
        glDeleteVertexArrays(1, &vao);
    if (instance_buffer_) glDeleteBuffers(1, &instance_buffer_);
    if (shadow_fbo_) glDeleteFramebuffers(1, &shadow_fbo_);
    if (shadow_texture_) glDeleteTextures(1, &shadow_texture_);
    if (sky_vao_) glDeleteVertexArrays(1, &sky_vao_);
    if (bones_) bones_->release(*this);
}

// The GL entry points have to be resolved before the first gl call below. render calls this on
// first use, so an explicit call is optional; initialized_ is set last and also tells the
// destructor that there is something to free.
void Renderer::initialize() {
    initializeOpenGLFunctions();
    gles_ = QOpenGLContext::currentContext()->isOpenGLES();
    glGenBuffers(1, &instance_buffer_);
    glGenVertexArrays(1, &sky_vao_);
    bones_ = std::make_unique<BoneTexture>();
    initialized_ = true;
}

// Returns the cached program for this material and pass, or builds it from the templates with
// defines in front. Null means the build failed, and draw_runs then skips the run.
Renderer::Program* Renderer::program_for(const Material* material, bool depth_only, bool skinned) {
    const Shader* shader = material ? material->shader.get() : nullptr;
    const bool unlit = material && material->unlit;
    // Depth-only programs only differ by their vertex code.
    const bool custom_vertex = shader && !shader->vertex_code().empty();
    // Without custom vertex code, a depth pass uses shader id 0 and unlit false whatever the
    // material, so plain materials share one depth program, with a second one for skinned
    // surfaces.
    ProgramKey key{QOpenGLContext::currentContext()->shareGroup(),
                   depth_only && !custom_vertex ? 0 : (shader ? shader->id() : 0), !depth_only && unlit,
                   depth_only, skinned};
    auto& cache = program_cache();
    auto it = cache.find(key);
    if (it != cache.end()) return it->second.get();

    std::string defines;
    if (depth_only) defines += "#define DEPTH_ONLY\n";
    if (key.unlit) defines += "#define UNLIT\n";
    if (skinned) defines += "#define SKINNED\n";
    std::string vs = glsl::vertex_template();
    std::string fs = depth_only ? glsl::depth_fragment() : glsl::fragment_template();
    if (custom_vertex && key.shader) {
        defines += "#define CUSTOM_VERTEX\n";
        replace_all(vs, "CUSTOM_VERTEX_CODE", shader->vertex_code());
    }
    if (!depth_only && shader && !shader->surface_code().empty()) {
        defines += "#define CUSTOM_SURFACE\n";
        replace_all(fs, "CUSTOM_SURFACE_CODE", shader->surface_code());
    }
    // The header goes first because GLSL wants its version line ahead of the defines and the code.
    const std::string head = glsl::header(gles_) + defines;
    auto p = std::make_unique<Program>();
    p->gl = std::make_unique<QOpenGLShaderProgram>();
    bool ok = p->gl->addShaderFromSourceCode(QOpenGLShader::Vertex, QByteArray::fromStdString(head + vs));
    ok = ok && p->gl->addShaderFromSourceCode(QOpenGLShader::Fragment, QByteArray::fromStdString(head + fs));
    ok = ok && p->gl->link();
    if (!ok) {
        g_last_error = p->gl->log().toStdString();
        std::fprintf(stderr, "render: shader build failed: %s\n", g_last_error.c_str());
        // The failure is cached too, so a broken shader is compiled and reported once rather than
        // every frame.
        cache.emplace(key, nullptr);
        return nullptr;
    }
    auto* raw = p.get();
    cache.emplace(key, std::move(p));
    return raw;
}

// Uploads the mesh on first use. A non-zero vertex_buffer marks it as done, and since buffers are
// shared within a share group, other renderers there reuse them. The index buffer binding is part
// of the bound vertex array, so vao_for unbinds that before calling.
void Renderer::ensure_mesh(Mesh& mesh) {
    if (mesh.vertex_buffer) return;
    const MeshData& d = mesh.data();
    std::vector<float> v(d.vertex_count() * VERTEX_FLOATS);
    for (std::size_t i = 0; i < d.vertex_count(); ++i) {
        float* o = &v[i * VERTEX_FLOATS];
        const QVector3D& p = d.positions[i];
        // Attribute arrays may be shorter than positions: missing normals point up, colours are
        // white and UVs zero. The vertex layout thus stays the same for every mesh.
        const QVector3D n = i < d.normals.size() ? d.normals[i] : QVector3D(0, 1, 0);
        const QVector4D c = i < d.colors.size() ? d.colors[i] : QVector4D(1, 1, 1, 1);
        const QVector2D t = i < d.uvs.size() ? d.uvs[i] : QVector2D();
        const QVector2D t2 = i < d.uv2s.size() ? d.uv2s[i] : QVector2D();
        const float vals[VERTEX_FLOATS] = {p.x(), p.y(), p.z(), n.x(), n.y(), n.z(),  c.x(),
                                           c.y(), c.z(), c.w(), t.x(), t.y(), t2.x(), t2.y()};
        std::copy(vals, vals + VERTEX_FLOATS, o);
    }
    glGenBuffers(1, &mesh.vertex_buffer);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertex_buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &mesh.index_buffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.index_buffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(d.indices.size() * sizeof(std::uint32_t)),
                 d.indices.data(), GL_STATIC_DRAW);
    mesh.index_count = int(d.indices.size());
    // Joints and weights are uploaded only when both have one entry per vertex. Otherwise
    // skin_buffer is not created here, and vao_for leaves the skin attributes disabled.
    if (!d.weights.empty() && d.weights.size() == d.vertex_count() && d.joints.size() == d.vertex_count()) {
        // Joints and weights in a second buffer, so unskinned meshes carry nothing extra.
        std::vector<float> s(d.vertex_count() * 8);
        for (std::size_t i = 0; i < d.vertex_count(); ++i) {
            const QVector4D& j = d.joints[i];
            const QVector4D& w = d.weights[i];
            const float vals[8] = {j.x(), j.y(), j.z(), j.w(), w.x(), w.y(), w.z(), w.w()};
            std::copy(vals, vals + 8, &s[i * 8]);
        }
        glGenBuffers(1, &mesh.skin_buffer);
        glBindBuffer(GL_ARRAY_BUFFER, mesh.skin_buffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(s.size() * sizeof(float)), s.data(), GL_STATIC_DRAW);
    }
}

// Vertex arrays are not shared between contexts, unlike buffers, so each Renderer keeps its own,
// keyed by mesh id. The fixed attributes are recorded once here; draw_runs sets the instance
// pointers for each run.
unsigned Renderer::vao_for(Mesh& mesh) {
    auto it = vaos_.find(mesh.id());
    if (it != vaos_.end()) return it->second;
    // Binding the index buffer would otherwise land in whatever VAO is still bound.
    glBindVertexArray(0);
    ensure_mesh(mesh);
    unsigned vao = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertex_buffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.index_buffer);
    const GLsizei stride = VERTEX_FLOATS * sizeof(float);
    const int sizes[5] = {3, 3, 4, 2, 2};
    std::size_t offset = 0;
    // The offsets come out as 0, 3, 6, 10 and 12 floats, so the first UV set starts at byte 40 of
    // the 56 byte vertex.
    for (int a = 0; a < 5; ++a) {
        glEnableVertexAttribArray(GLuint(a));
        glVertexAttribPointer(GLuint(a), sizes[a], GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset * sizeof(float)));
        offset += std::size_t(sizes[a]);
    }
    if (mesh.skin_buffer) {
        glBindBuffer(GL_ARRAY_BUFFER, mesh.skin_buffer);
        glEnableVertexAttribArray(GLuint(JOINTS_LOCATION));
        glVertexAttribPointer(GLuint(JOINTS_LOCATION), 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
        glEnableVertexAttribArray(GLuint(WEIGHTS_LOCATION));
        glVertexAttribPointer(GLuint(WEIGHTS_LOCATION), 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                              reinterpret_cast<const void*>(4 * sizeof(float)));
    }
    // Divisor 1 moves these attributes on once per instance instead of once per vertex. Their
    // pointers depend on where a run starts in the instance buffer, so only the enabling happens
    // here.
    glBindBuffer(GL_ARRAY_BUFFER, instance_buffer_);
    for (int c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(GLuint(INSTANCE_LOCATION + c));
        glVertexAttribDivisor(GLuint(INSTANCE_LOCATION + c), 1);
    }
    for (int c = 0; c < 3; ++c) {
        glEnableVertexAttribArray(GLuint(NORMAL_LOCATION + c));
        glVertexAttribDivisor(GLuint(NORMAL_LOCATION + c), 1);
    }
    glEnableVertexAttribArray(GLuint(BONE_ROW_LOCATION));
    glVertexAttribDivisor(GLuint(BONE_ROW_LOCATION), 1);
    glBindVertexArray(0);
    vaos_.emplace(mesh.id(), vao);
    return vao;
}

// How many pixels one metre covers at this depth. A 90 degree field of view gives half = 1, so at
// depth 10 the view is 20 metres high and 1000 pixels make 50 per metre. In an orthographic view
// depth plays no part, and 800 pixels over a width of 20 give 40. The small lower bounds prevent
// division by zero.
float Renderer::pixels_per_metre(float depth) const {
    if (camera_->orthographic) return float(pixels_.width()) / std::max(1e-3f, camera_->ortho_width);
    const float half = std::tan(camera_->fov_y_degrees * float(M_PI) / 360.0f);
    return float(pixels_.height()) / std::max(1e-3f, 2.0f * std::max(depth, camera_->near_plane) * half);
}

// Walks the tree depth first and appends an Item for each copy to draw. The parent's matrix is
// handed down, so a node's global transform costs one multiplication rather than a walk to the
// root. A hidden node ends the walk for its whole subtree.
void Renderer::collect(Node& node, const QMatrix4x4& parent, const QMatrix4x4& view, bool parent_visible,
                       float lod_pixels) {
    if (!parent_visible || !node.visible) return;
    const QMatrix4x4 global = parent * node.transform();
    // The closest node upwards with a lod_height decides the detail, so the parts of one figure
    // switch together. A height of 1.8 under a scale of 2 is 3.6 metres, and at 50 pixels per
    // metre that gives 180 pixels. Without such a node the value stays at the infinity passed in
    // by render.
    if (node.lod_height > 0) {
        const float metres = global.mapVector(QVector3D(0, node.lod_height, 0)).length();
        // The camera looks down negative z in view space, so the sign is flipped to make depth
        // grow away from it.
        const float depth = -view.map(global.map(QVector3D(0, 0, 0))).z();
        lod_pixels = metres * pixels_per_metre(depth);
    }
    if (node.mesh && node.material && node.mesh->data().indices.size() >= 3) {
        Mesh* mesh = detail_levels ? node.mesh->for_pixels(lod_pixels) : node.mesh.get();
        // Shadows are drawn with the mesh's lightest level, whichever level the camera sees.
        Mesh* shadow_mesh = detail_levels ? node.mesh->lightest() : node.mesh.get();
        // Depth is taken at the centre of the bounds rather than at the node's origin; the sorting
        // in render relies on it.
        auto push = [&](const QMatrix4x4& model) {
            const QVector3D centre = model.map((mesh->bounds_min() + mesh->bounds_max()) / 2);
            const float depth = -view.map(centre).z();
            items_.push_back({mesh, shadow_mesh, node.material.get(), model, depth, node.cast_shadow, nullptr, 0});
        };
        if (node.multimesh) {
            const auto& mm = *node.multimesh;
            // Bounded by the matrices really present: a visible_count of 10 with 6 transforms
            // draws 6, and a negative count draws none.
            const int n = std::min<int>(mm.visible_count, int(mm.transforms.size()));
            for (int i = 0; i < n; ++i)
                push(global * mm.transforms[std::size_t(i)]);
        } else if (node.skin && node.skin->skeleton() && !node.mesh->data().weights.empty()) {
            // A skinned surface is drawn in its skeleton's frame (its own transform does not count).
            push(node.skin->skeleton()->global_transform());
            // push has just appended the item, so back() is the one that belongs to this skin.
            // render fills in its bone row once collecting is over.
            items_.back().skin = node.skin.get();
        } else {
            push(global);
        }
    }
    for (auto& c : node.children())
        collect(*c, global, view, true, lod_pixels);
}

// Rebuilds the depth texture and its framebuffer only when the wanted size differs from the one
// last built.
void Renderer::ensure_shadow_target() {
    if (shadow_fbo_ && shadow_size_built_ == shadow_size_) return;
    if (shadow_fbo_) glDeleteFramebuffers(1, &shadow_fbo_);
    if (shadow_texture_) glDeleteTextures(1, &shadow_texture_);
    glGenTextures(1, &shadow_texture_);
    glBindTexture(GL_TEXTURE_2D, shadow_texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadow_size_, shadow_size_, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Comparison mode makes a lookup return the result of testing a reference depth against the
    // stored one, and with linear filtering neighbouring results can be blended, which softens the
    // shadow's edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadow_fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_texture_, 0);
    const GLenum none = GL_NONE;
    // The framebuffer has no colour attachment, so drawing to and reading from colour are switched
    // off to keep it complete on desktop GL.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    shadow_size_built_ = shadow_size_;
}

// Sends what stays constant over a frame. draw_runs calls it once per program, renderer and frame;
// depth programs have cache entries of their own, so the light's matrix and the camera's never
// compete for one program.
void Renderer::set_frame_uniforms(Program& p, bool depth_only, const QMatrix4x4& view_proj) {
    auto& gl = *p.gl;
    gl.setUniformValue(p.location("u_view_proj"), view_proj);
    gl.setUniformValue(p.location("u_time"), env_->time);
    gl.setUniformValue(p.location("u_bones"), BoneTexture::UNIT);
    if (depth_only) {
        // The shadow map itself is drawn without the normal offset; only the lookup in the colour
        // pass is shifted.
        gl.setUniformValue(p.location("u_shadow_normal_offset"), 0.0f);
        return;
    }
    const DirectionalLight& sun = env_->lights[0];
    gl.setUniformValue(p.location("u_light_view_proj"), light_view_proj_);
    // The offset scales with the size of a shadow texel, so a coarser map is shifted further: a
    // bias of 1 with a texel of 0.03125 metres gives about 0.047.
    gl.setUniformValue(p.location("u_shadow_normal_offset"),
                       shadow_active_ ? sun.shadow_normal_bias * shadow_texel_world_ * 1.5f : 0.0f);
    gl.setUniformValue(p.location("u_camera_pos"), camera_->global_position());
    QVector3D dirs[Environment::LIGHTS], colors[Environment::LIGHTS];
    for (int i = 0; i < Environment::LIGHTS; ++i) {
        const DirectionalLight& l = env_->lights[i];
        dirs[i] = l.direction.normalized();
        // A disabled light keeps its slot and sends black, so the array length is fixed. Energy
        // multiplies after the conversion to linear and so scales light, not the encoded colour.
        colors[i] = l.enabled ? linear(l.color) * l.energy : QVector3D();
    }
    gl.setUniformValueArray(p.location("u_light_dir"), dirs, Environment::LIGHTS);
    gl.setUniformValueArray(p.location("u_light_color"), colors, Environment::LIGHTS);
    gl.setUniformValue(p.location("u_shadow_on"), shadow_active_ ? 1 : 0);
    gl.setUniformValue(p.location("u_shadow_bias"), sun.shadow_bias * 0.002f);
    // Texture units are shared out by convention: 0 for the shadow map, 1 for the albedo texture,
    // 2 upwards for material parameters.
    gl.setUniformValue(p.location("u_shadow_map"), 0);
    gl.setUniformValue(p.location("u_ambient"), linear(env_->ambient) * env_->ambient_energy);
    const bool sky = bool(env_->sky);
    gl.setUniformValue(p.location("u_has_sky"), sky ? 1 : 0);
    if (sky) {
        gl.setUniformValue(p.location("u_sky_top"), linear(env_->sky->top));
        gl.setUniformValue(p.location("u_sky_horizon"), linear(env_->sky->horizon));
        gl.setUniformValue(p.location("u_sky_ground_horizon"), linear(env_->sky->ground_horizon));
        gl.setUniformValue(p.location("u_sky_ground_bottom"), linear(env_->sky->ground_bottom));
    }
    gl.setUniformValue(p.location("u_reflection"), env_->reflection_energy);
    gl.setUniformValue(p.location("u_aces"), env_->aces ? 1 : 0);
    gl.setUniformValue(p.location("u_white"), env_->tonemap_white);
    gl.setUniformValue(p.location("u_exposure"), env_->exposure);
    gl.setUniformValue(p.location("u_albedo_texture"), 1);
}

// Sends the values of one material. Uniforms belong to the program, so this has to run again
// whenever the program or the material changes.
void Renderer::set_material_uniforms(Program& p, const Material& m) {
    auto& gl = *p.gl;
    const QVector3D albedo = linear(m.albedo.toVector3D());
    // Only the colour goes through the sRGB conversion; alpha is passed on as it is.
    gl.setUniformValue(p.location("u_albedo"), QVector4D(albedo, m.albedo.w()));
    gl.setUniformValue(p.location("u_roughness"), m.roughness);
    gl.setUniformValue(p.location("u_metallic"), m.metallic);
    gl.setUniformValue(p.location("u_specular"), m.specular);
    gl.setUniformValue(p.location("u_emission"), linear(m.emission) * m.emission_energy);
    gl.setUniformValue(p.location("u_clearcoat"), m.clearcoat);
    gl.setUniformValue(p.location("u_clearcoat_roughness"), m.clearcoat_roughness);
    gl.setUniformValue(p.location("u_rim"), m.rim);
    gl.setUniformValue(p.location("u_rim_tint"), m.rim_tint);
    gl.setUniformValue(p.location("u_ao"), m.ao);
    gl.setUniformValue(p.location("u_ao_light_affect"), m.ao_light_affect);
    gl.setUniformValue(p.location("u_vertex_color"), m.vertex_color_as_albedo ? 1 : 0);
    gl.setUniformValue(p.location("u_opaque"), m.transparent() ? 0 : 1);
    gl.setUniformValue(p.location("u_use_texture"), m.albedo_texture ? 1 : 0);
    if (m.albedo_texture) {
        glActiveTexture(GL_TEXTURE1);
        m.albedo_texture->bind();
    }
    int unit = 2;
    for (const auto& [name, value] : m.params) {
        const int loc = p.location(name);
        // A parameter the linked program does not use is skipped before it can take a texture
        // unit.
        if (loc < 0) continue;
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                // A texture parameter is bound to the next free unit and the uniform gets the
                // unit's number, so two textures land on 2 and 3. Other types are sent by value.
                if constexpr (std::is_same_v<T, std::shared_ptr<Texture>>) {
                    if (!v) return;
                    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
                    v->bind();
                    gl.setUniformValue(loc, unit);
                    ++unit;
                } else {
                    gl.setUniformValue(loc, v);
                }
            },
            value);
    }
    // Back to unit 0, where render binds the shadow map.
    glActiveTexture(GL_TEXTURE0);
}

void Renderer::apply_state(const Material& m, bool depth_only) {
    // The depth pass draws both sides, so thin or open meshes cast a shadow whichever way they
    // face the light.
    if (m.double_sided || depth_only)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
    // Depth and blend state for the shadow pass is set once by render and must not be changed by a
    // material.
    if (depth_only) return;
    if (m.depth_test)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthMask(m.depth_write ? GL_TRUE : GL_FALSE);
    switch (m.blend) {
    case BlendMode::Opaque:
        glDisable(GL_BLEND);
        break;
    case BlendMode::Alpha:
        glEnable(GL_BLEND);
        // The factors for alpha are zero and one, so the target's alpha stays what it was: the 1
        // from the clear survives any number of transparent layers, and the picture is not
        // see-through when composited.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        break;
    case BlendMode::Additive:
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        break;
    }
}

// Draws neighbouring items with the same mesh, material and skinned state as one instanced call.
// It does not reorder, so the number of calls depends on how the caller sorted the list: meshes A,
// A, B, A take three calls.
void Renderer::draw_runs(std::vector<Item*>& items, bool depth_only, const QMatrix4x4& view_proj) {
    // Matrices of the whole pass go to the instance buffer in one upload.
    instance_data_.resize(items.size() * INSTANCE_FLOATS);
    for (std::size_t i = 0; i < items.size(); ++i) {
        float* o = &instance_data_[i * INSTANCE_FLOATS];
        std::copy(items[i]->model.constData(), items[i]->model.constData() + 16, o);
        const QMatrix3x3 nm = items[i]->model.normalMatrix(); // row-major storage
        // Written column by column to match the three normal attributes: column 1 goes to floats
        // 19 to 21 of the instance.
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                o[16 + c * 3 + r] = nm(r, c);
        o[25] = float(items[i]->bone_row);
    }
    glBindBuffer(GL_ARRAY_BUFFER, instance_buffer_);
    const std::size_t bytes = instance_data_.size() * sizeof(float);
    if (bytes > instance_capacity_) {
        // At least doubling keeps a slowly growing scene from enlarging the buffer each frame:
        // with 1000 bytes in place, ten items need 1040 and the buffer grows to 2000.
        instance_capacity_ = std::max(bytes, instance_capacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instance_capacity_), nullptr, GL_STREAM_DRAW);
    } else {
        // Allocating the same size again gives the driver a fresh store, so the upload need not
        // wait for earlier draws that still read the old one.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instance_capacity_), nullptr, GL_STREAM_DRAW);
    }
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), instance_data_.data());

    Program* current = nullptr;
    const Material* current_material = nullptr;
    std::size_t i = 0;
    while (i < items.size()) {
        Item* first = items[i];
        std::size_t j = i + 1;
        // Skinned and unskinned surfaces need different programs, so they cannot share a run even
        // with equal mesh and material.
        const bool skinned = first->skin != nullptr;
        while (j < items.size() && items[j]->mesh == first->mesh && items[j]->material == first->material &&
               (items[j]->skin != nullptr) == skinned)
            ++j;
        Program* p = program_for(first->material, depth_only, skinned);
        if (p) {
            if (p != current) {
                p->gl->bind();
                current = p;
                // The new program has not received this material's values from this loop, so the
                // next check is forced to send them.
                current_material = nullptr;
                // The first use in this frame by this renderer sends the frame uniforms; later
                // runs with the same program skip that.
                if (p->owner != this || p->frame != frame_) {
                    set_frame_uniforms(*p, depth_only, view_proj);
                    p->owner = this;
                    p->frame = frame_;
                }
            }
            if (first->material != current_material) {
                apply_state(*first->material, depth_only);
                if (!depth_only) set_material_uniforms(*p, *first->material);
                current_material = first->material;
            }
            glBindVertexArray(vao_for(*first->mesh));
            // glVertexAttribPointer records whichever array buffer is bound at the time, so the
            // instance buffer must be the one.
            glBindBuffer(GL_ARRAY_BUFFER, instance_buffer_);
            const GLsizei stride = INSTANCE_FLOATS * sizeof(float);
            // The instanced call used here always starts at instance 0, so the pointers are moved
            // to the run's first item instead: a run starting at item 2 begins at float 52, which
            // is byte 208.
            const std::size_t base = i * INSTANCE_FLOATS;
            for (int c = 0; c < 4; ++c)
                glVertexAttribPointer(
                    GLuint(INSTANCE_LOCATION + c), 4, GL_FLOAT, GL_FALSE, stride,
                    reinterpret_cast<const void*>((base + std::size_t(c) * 4) * sizeof(float)));
            for (int c = 0; c < 3; ++c)
                glVertexAttribPointer(
                    GLuint(NORMAL_LOCATION + c), 3, GL_FLOAT, GL_FALSE, stride,
                    reinterpret_cast<const void*>((base + 16 + std::size_t(c) * 3) * sizeof(float)));
            glVertexAttribPointer(GLuint(BONE_ROW_LOCATION), 1, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>((base + 25) * sizeof(float)));
            const auto count = GLsizei(j - i);
            glDrawElementsInstanced(GL_TRIANGLES, first->mesh->index_count, GL_UNSIGNED_INT, nullptr, count);
            ++stats_.draw_calls;
            if (depth_only) {
                ++stats_.shadow_draw_calls;
                // Triangles are counted over all copies: 36 indices drawn 5 times add 60.
                stats_.shadow_triangles += long(first->mesh->index_count / 3) * count;
            } else {
                stats_.instances += count;
                stats_.triangles += long(first->mesh->index_count / 3) * count;
            }
        }
        i = j;
    }
    glBindVertexArray(0);
}

// Fills the pixels no opaque surface covered. The program is built on first use and kept in the
// shared cache, a failed build as null, in which case the clear colour remains visible.
void Renderer::draw_sky(const QMatrix4x4& view_proj) {
    static const std::string key = "sky";
    auto& cache = program_cache();
    // The sky has no Material, so it takes a shader id of all ones as its own key.
    ProgramKey k{QOpenGLContext::currentContext()->shareGroup(), ~0ull, false, false, false};
    Program* p = nullptr;
    auto it = cache.find(k);
    if (it == cache.end()) {
        auto prog = std::make_unique<Program>();
        prog->gl = std::make_unique<QOpenGLShaderProgram>();
        const std::string head = glsl::header(gles_);
        bool ok = prog->gl->addShaderFromSourceCode(QOpenGLShader::Vertex,
                                                    QByteArray::fromStdString(head + glsl::sky_vertex()));
        ok = ok && prog->gl->addShaderFromSourceCode(QOpenGLShader::Fragment,
                                                     QByteArray::fromStdString(head + glsl::sky_fragment()));
        ok = ok && prog->gl->link();
        if (!ok) g_last_error = prog->gl->log().toStdString();
        // The raw pointer is taken before the unique_ptr moves into the cache.
        p = ok ? prog.get() : nullptr;
        cache.emplace(k, ok ? std::move(prog) : nullptr);
    } else {
        p = it->second.get();
    }
    if (!p || !env_->sky) return;
    p->gl->bind();
    // The inverse matrix lets the shader turn a screen position back into a view direction.
    p->gl->setUniformValue(p->location("u_inv_view_proj"), view_proj.inverted());
    p->gl->setUniformValue(p->location("u_sky_top"), linear(env_->sky->top));
    p->gl->setUniformValue(p->location("u_sky_horizon"), linear(env_->sky->horizon));
    p->gl->setUniformValue(p->location("u_sky_ground_horizon"), linear(env_->sky->ground_horizon));
    p->gl->setUniformValue(p->location("u_sky_ground_bottom"), linear(env_->sky->ground_bottom));
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    // The depth test stays on so that opaque surfaces hide the sky, while depth writes are off so
    // that the sky cannot hide what is drawn after it.
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glBindVertexArray(sky_vao_);
    // Three vertices without any buffer; core profile GL still demands a bound vertex array, which
    // is all sky_vao_ is for.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    ++stats_.draw_calls;
}

// Draws one frame into the given framebuffer. The order matters: collect, assign bone rows, sort,
// shadow map, opaque, sky, transparent. The target framebuffer, viewport and GL state are not put
// back, so a caller that needs them saves them, as OffscreenTarget::render does for the first two.
void Renderer::render(Node& root, const Camera& camera, const Environment& env, const QSize& pixels,
                      unsigned framebuffer) {
    if (!initialized_) initialize();
    collect_gl_garbage();
    // Moves on before any drawing, so frame uniforms stored in the programs by the previous call
    // count as stale.
    ++frame_;
    stats_ = {};
    camera_ = &camera;
    env_ = &env;
    pixels_ = pixels;
    const float aspect = float(pixels.width()) / float(std::max(1, pixels.height()));
    const QMatrix4x4 view = camera.view_matrix();
    const QMatrix4x4 view_proj = camera.projection_matrix(aspect) * view;

    items_.clear();
    // Infinity stands for unlimited pixels, used until a node with a lod_height sets a real size.
    collect(root, QMatrix4x4(), view, true, std::numeric_limits<float>::infinity());
    // Joint matrices of every skin drawn this frame, one texture row each.
    bones_->begin_frame();
    // Rows are assigned before the shadow copies are made below, so both passes pose a surface
    // alike.
    for (auto& it : items_)
        if (it.skin) it.bone_row = bones_->row_of(it.skin);
    bones_->upload(*this);

    std::vector<Item*> opaque, transparent, casters;
    shadow_items_.clear();
    for (auto& it : items_) {
        if (it.material->transparent())
            transparent.push_back(&it);
        else
            opaque.push_back(&it);
        if (it.cast_shadow && !it.material->transparent()) {
            // Casters are copies because they swap in the lighter mesh while the original item
            // keeps its own. Transparent materials cast no shadow.
            shadow_items_.push_back(it);
            shadow_items_.back().mesh = it.shadow_mesh;
        }
    }
    // Pointers are taken only once the vector is complete, since growing it could move its
    // elements and leave them dangling.
    for (auto& it : shadow_items_)
        casters.push_back(&it);
    // Puts items that can share a program, a material or a mesh next to each other, which is what
    // draw_runs needs to merge them. The pointer comparisons only group; the order between groups
    // has no meaning.
    auto by_state = [](const Item* a, const Item* b) {
        const auto sa = a->material->shader ? a->material->shader->id() : 0;
        const auto sb = b->material->shader ? b->material->shader->id() : 0;
        if (a->material->unlit != b->material->unlit) return a->material->unlit < b->material->unlit;
        if (sa != sb) return sa < sb;
        if (a->material != b->material) return a->material < b->material;
        return a->mesh < b->mesh;
    };
    std::stable_sort(opaque.begin(), opaque.end(), by_state);
    // Runs of one (mesh, material) go front to back by their nearest copy, so the big ground
    // pieces under the turf fail the depth test instead of being shaded and then covered.
    {
        struct Run {
            std::size_t begin, end;
            float depth;
        };
        std::vector<Run> runs;
        for (std::size_t i = 0; i < opaque.size();) {
            std::size_t j = i;
            float d = opaque[i]->depth;
            // A run's depth is that of its nearest copy: depths 9, 4 and 20 give 4. Whole runs are
            // moved and never split, so this sorting costs no instancing.
            while (j < opaque.size() && opaque[j]->mesh == opaque[i]->mesh &&
                   opaque[j]->material == opaque[i]->material)
                d = std::min(d, opaque[j++]->depth);
            runs.push_back({i, j, d});
            i = j;
        }
        std::stable_sort(runs.begin(), runs.end(),
                         [](const Run& a, const Run& b) { return a.depth < b.depth; });
        std::vector<Item*> ordered;
        ordered.reserve(opaque.size());
        for (const auto& r : runs)
            ordered.insert(ordered.end(), opaque.begin() + long(r.begin), opaque.begin() + long(r.end));
        opaque.swap(ordered);
    }
    // Materials that do not sort by depth come first. Within each kind a lower render_priority is
    // drawn earlier; after that, unsorted ones are grouped by state and sorted ones go from far to
    // near, because blending needs what lies behind to be there already.
    std::stable_sort(transparent.begin(), transparent.end(), [&](const Item* a, const Item* b) {
        if (a->material->sort_by_depth != b->material->sort_by_depth) return !a->material->sort_by_depth;
        if (a->material->render_priority != b->material->render_priority)
            return a->material->render_priority < b->material->render_priority;
        if (!a->material->sort_by_depth) return by_state(a, b);
        return a->depth > b->depth;
    });

    const DirectionalLight& sun = env.lights[0];
    // A positive shadow_map_size on the renderer overrides the environment's, and the latter is
    // raised to at least 64.
    shadow_size_ = shadow_map_size > 0 ? shadow_map_size : std::max(64, env.shadow_map_size);
    // With no casters the pass is skipped, and the shaders are told through u_shadow_on.
    shadow_active_ = shadows && sun.enabled && sun.shadow && !casters.empty();
    if (shadow_active_) {
        ensure_shadow_target();
        const float e = std::min(env.shadow_half_extent, sun.shadow_distance);
        QMatrix4x4 lv;
        const QVector3D dir = sun.direction.normalized();
        // lookAt needs an up vector that is not parallel to the view direction, so a nearly
        // vertical sun switches from y to z.
        const QVector3D up = std::abs(dir.y()) > 0.99f ? QVector3D(0, 0, 1) : QVector3D(0, 1, 0);
        // The light's eye sits 120 units back from the centre. With the planes at 1 and 240,
        // casters from 119 units in front of the centre to 120 behind it are covered.
        lv.lookAt(env.shadow_centre - dir * 120.0f, env.shadow_centre, up);
        QMatrix4x4 lp;
        lp.ortho(-e, e, -e, e, 1.0f, 240.0f);
        light_view_proj_ = lp * lv;
        // The map spans 2 * e world units: with e = 32 and 2048 texels, one texel covers 0.03125.
        // set_frame_uniforms builds the normal offset from this.
        shadow_texel_world_ = 2 * e / float(shadow_size_);
        std::stable_sort(casters.begin(), casters.end(), by_state);
        glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
        glViewport(0, 0, shadow_size_, shadow_size_);
        glDepthMask(GL_TRUE);
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pushes the stored depths slightly away from the light, so that lit surfaces do not shade
        // themselves through rounding.
        glPolygonOffset(1.5f, 2.0f);
        draw_runs(casters, true, light_view_proj_);
        glDisable(GL_POLYGON_OFFSET_FILL);
    }

    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, pixels.width(), pixels.height());
    const QVector3D bg = env.background;
    glClearColor(bg.x(), bg.y(), bg.z(), 1.0f);
    // glClear obeys the write masks, and an earlier material or the sky may have left depth writes
    // off, so both masks are opened before clearing.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Less-or-equal lets a fragment pass at exactly the stored depth, such as the cleared far
    // value.
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadow_active_ ? shadow_texture_ : 0);
    draw_runs(opaque, false, view_proj);
    // After the opaque pass, so covered sky pixels fail the depth test, and before the transparent
    // one, which blends over it.
    if (env.sky_background && env.sky) draw_sky(view_proj);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadow_active_ ? shadow_texture_ : 0);
    draw_runs(transparent, false, view_proj);
    // Leaves depth writes on, blending off and culling on, since the last material drawn may have
    // set them otherwise.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glBindTexture(GL_TEXTURE_2D, 0);
}

} // namespace velkora::render
