#pragma once
// A mesh made from MeshData, uploaded to the GPU on first draw. GL contexts are shared across
// views (Qt::AA_ShareOpenGLContexts), so the buffers serve every view of the process.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/mesh_data.h"

namespace velkora::render {

class Mesh {
public:
    explicit Mesh(MeshData data);
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    const MeshData& data() const { return data_; }
    std::uint64_t id() const { return id_; }
    QVector3D bounds_min() const { return lo_; }
    QVector3D bounds_max() const { return hi_; }

    // Lighter versions of this mesh, heaviest first: `mesh` is drawn in its place while the node's
    // detail height (Node::lod_height) projects to fewer than `below_pixels` pixels; the shadow
    // pass always draws the lightest one.
    struct Level {
        std::shared_ptr<Mesh> mesh;
        float below_pixels = 0.0f;
    };
    std::vector<Level> levels;
    // The mesh drawn at that projected height, and the one the shadow pass draws.
    Mesh* for_pixels(float pixels);
    Mesh* lightest() { return levels.empty() ? this : levels.back().mesh.get(); }

    // GPU side, filled by the renderer (current context required).
    unsigned vertex_buffer = 0;
    unsigned index_buffer = 0;
    unsigned skin_buffer = 0; // joints and weights of a skinned mesh
    int index_count = 0;

    // Process-wide cache of meshes built in code, keyed by their defining parameters; never freed.
    static std::shared_ptr<Mesh> cached(const std::string& key, const std::function<MeshData()>& build);
    static std::size_t cache_size();

private:
    MeshData data_;
    std::uint64_t id_;
    QVector3D lo_, hi_;
};

// GL names whose owner died; deleted by the next renderer frame with a current context.
void defer_gl_delete_buffer(unsigned name);
void defer_gl_delete_texture(unsigned name);
void collect_gl_garbage();

} // namespace velkora::render
