/*
 * Gives meshes their id and bounds, picks lighter levels by projected size, and shares built
 * meshes by key. Destroyed meshes only queue their buffer names; collect_gl_garbage deletes them
 * once a context is current. Cache and queues are process-wide.
 */
#include "platform/render/mesh.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <unordered_map>

namespace velkora::render {

namespace {
std::uint64_t next_mesh_id = 1;
std::unordered_map<std::string, std::shared_ptr<Mesh>>& mesh_cache() {
    static std::unordered_map<std::string, std::shared_ptr<Mesh>> cache;
    return cache;
}
// Never destroyed: meshes held by other statics still report their buffers during exit.
std::vector<unsigned>& dead_buffers() {
    static auto* v = new std::vector<unsigned>;
    return *v;
}
std::vector<unsigned>& dead_textures() {
    static auto* v = new std::vector<unsigned>;
    return *v;
}
} // namespace

Mesh::Mesh(MeshData data) : data_(std::move(data)), id_(next_mesh_id++) {
    data_.bounds(lo_, hi_);
}

// The last match wins, so thresholds must fall along the list: with 200 and 50, 120 pixels picks
// the first level, 30 the second, 300 this mesh.
Mesh* Mesh::for_pixels(float pixels) {
    Mesh* chosen = this;
    for (const auto& level : levels)
        if (pixels < level.below_pixels) chosen = level.mesh.get();
    return chosen;
}

Mesh::~Mesh() {
    if (vertex_buffer) defer_gl_delete_buffer(vertex_buffer);
    if (index_buffer) defer_gl_delete_buffer(index_buffer);
    if (skin_buffer) defer_gl_delete_buffer(skin_buffer);
}

// `build` runs only on a miss, so the key must cover every parameter that shapes the mesh.
std::shared_ptr<Mesh> Mesh::cached(const std::string& key, const std::function<MeshData()>& build) {
    auto& cache = mesh_cache();
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    auto mesh = std::make_shared<Mesh>(build());
    cache.emplace(key, mesh);
    return mesh;
}

std::size_t Mesh::cache_size() {
    return mesh_cache().size();
}

void defer_gl_delete_buffer(unsigned name) {
    dead_buffers().push_back(name);
}
void defer_gl_delete_texture(unsigned name) {
    dead_textures().push_back(name);
}

void collect_gl_garbage() {
    auto* ctx = QOpenGLContext::currentContext();
    // Without a context the names stay queued for a later call.
    if (!ctx) return;
    auto* f = ctx->extraFunctions();
    if (!dead_buffers().empty()) {
        f->glDeleteBuffers(GLsizei(dead_buffers().size()), dead_buffers().data());
        // GL may reuse deleted names, so none may be deleted twice.
        dead_buffers().clear();
    }
    if (!dead_textures().empty()) {
        f->glDeleteTextures(GLsizei(dead_textures().size()), dead_textures().data());
        dead_textures().clear();
    }
}

} // namespace velkora::render
