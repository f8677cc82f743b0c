/*
 * Reads a binary glTF file with tinygltf and turns it into one SkinnedModel: bones, skins, meshes
 * with materials, the node tree and animation clips. `load` answers from a cache and hands new
 * paths to `parse`, which makes the bones first, because skins, nodes and animation tracks look
 * them up through bone_of. Vertex, matrix and key data pass through read_floats, triangle indices
 * through read_indices. An unusable primitive or channel is left out while the rest of the model
 * still loads. Maps shared during one parse keep a repeated image or material from being built
 * twice.
 */
#include "platform/render/gltf_loader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include <QImage>
#include <tiny_gltf.h>

namespace velkora::render {

namespace {

// Encodes one linear component as sRGB: 0.5 gives about 0.735, while 0.002 lies on the straight
// part near black and gives about 0.026. Values above 1 are cut to 1 first, so brighter emission
// is lost here.
float linear_to_srgb(float c) {
    c = std::clamp(c, 0.0f, 1.0f);
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

// Reads an accessor as `count × components` floats (normalised integers mapped to 0..1 or −1..1,
// other integers as they are). False when the accessor does not fit its buffer.
bool read_floats(const tinygltf::Model& m, int index, std::vector<float>& out, int& components) {
    if (index < 0 || std::size_t(index) >= m.accessors.size()) return false;
    const tinygltf::Accessor& acc = m.accessors[std::size_t(index)];
    components = tinygltf::GetNumComponentsInType(std::uint32_t(acc.type));
    const int size = tinygltf::GetComponentSizeInBytes(std::uint32_t(acc.componentType));
    if (components <= 0 || size <= 0) return false;
    // Sized before the buffer is checked, so a false result can leave `out` changed; callers must
    // test the result before they use the numbers.
    out.assign(acc.count * std::size_t(components), 0.0f);
    if (acc.bufferView < 0) return true; // all zero (sparse data is not read)
    if (std::size_t(acc.bufferView) >= m.bufferViews.size()) return false;
    const tinygltf::BufferView& view = m.bufferViews[std::size_t(acc.bufferView)];
    if (view.buffer < 0 || std::size_t(view.buffer) >= m.buffers.size()) return false;
    const auto& data = m.buffers[std::size_t(view.buffer)].data;
    const std::size_t elem = std::size_t(size) * std::size_t(components);
    // A byteStride of 0 means tightly packed. In interleaved data with 12-byte elements 24 bytes
    // apart, element 2 starts at base + 48.
    const std::size_t stride = view.byteStride ? view.byteStride : elem;
    const std::size_t base = view.byteOffset + acc.byteOffset;
    // The last element needs only its own bytes, not a full stride: 10 elements of 12 bytes at
    // stride 24 end at base + 228. They must fit both the real buffer and the length the view
    // declares. Count 0 skips the test, because count − 1 would wrap around.
    if (acc.count > 0 && (base + (acc.count - 1) * stride + elem > data.size() ||
                          acc.byteOffset + (acc.count - 1) * stride + elem > view.byteLength))
        return false;
    for (std::size_t i = 0; i < acc.count; ++i) {
        const unsigned char* p = data.data() + base + i * stride;
        for (int c = 0; c < components; ++c) {
            const unsigned char* q = p + std::size_t(c) * std::size_t(size);
            float v = 0;
            switch (acc.componentType) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT:
                // Copied bytewise because the address need not be aligned for a float; the wider
                // integers below are read the same way.
                std::memcpy(&v, q, 4);
                break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                v = acc.normalized ? float(*q) / 255.0f : float(*q);
                break;
            case TINYGLTF_COMPONENT_TYPE_BYTE: {
                const auto s = std::int8_t(*q);
                // −128 / 127 falls just below −1, so the low end is clamped.
                v = acc.normalized ? std::max(float(s) / 127.0f, -1.0f) : float(s);
                break;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                std::uint16_t s;
                std::memcpy(&s, q, 2);
                v = acc.normalized ? float(s) / 65535.0f : float(s);
                break;
            }
            case TINYGLTF_COMPONENT_TYPE_SHORT: {
                std::int16_t s;
                std::memcpy(&s, q, 2);
                v = acc.normalized ? std::max(float(s) / 32767.0f, -1.0f) : float(s);
                break;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                std::uint32_t s;
                std::memcpy(&s, q, 4);
                // A float holds every whole number only up to 16777216; read_indices avoids this
                // limit by staying with integers.
                v = float(s);
                break;
            }
            default:
                return false;
            }
            out[i * std::size_t(components) + std::size_t(c)] = v;
        }
    }
    return true;
}

// Reads an index accessor as 32-bit integers, widening the 1-byte and 2-byte forms. Unlike
// read_floats it refuses an accessor without a buffer view. It does not compare the values with
// the vertex count; make_surface does that.
bool read_indices(const tinygltf::Model& m, int index, std::vector<std::uint32_t>& out) {
    if (index < 0 || std::size_t(index) >= m.accessors.size()) return false;
    const tinygltf::Accessor& acc = m.accessors[std::size_t(index)];
    if (acc.bufferView < 0 || std::size_t(acc.bufferView) >= m.bufferViews.size()) return false;
    const tinygltf::BufferView& view = m.bufferViews[std::size_t(acc.bufferView)];
    if (view.buffer < 0 || std::size_t(view.buffer) >= m.buffers.size()) return false;
    const auto& data = m.buffers[std::size_t(view.buffer)].data;
    const int size = tinygltf::GetComponentSizeInBytes(std::uint32_t(acc.componentType));
    if (size != 1 && size != 2 && size != 4) return false;
    const std::size_t stride = view.byteStride ? view.byteStride : std::size_t(size);
    const std::size_t base = view.byteOffset + acc.byteOffset;
    if (acc.count > 0 && base + (acc.count - 1) * stride + std::size_t(size) > data.size()) return false;
    out.resize(acc.count);
    for (std::size_t i = 0; i < acc.count; ++i) {
        const unsigned char* q = data.data() + base + i * stride;
        std::uint32_t v = 0;
        if (size == 1) v = *q;
        if (size == 2) {
            std::uint16_t s;
            std::memcpy(&s, q, 2);
            v = s;
        }
        if (size == 4) std::memcpy(&v, q, 4);
        out[i] = v;
    }
    return true;
}

// Takes a node's local pose from its 16-number matrix or, when there is none, from the separate
// translation, rotation and scale. Parts the node does not give keep the defaults of BonePose.
BonePose node_pose(const tinygltf::Node& n) {
    BonePose p;
    if (n.matrix.size() == 16) {
        QMatrix4x4 m;
        // glTF and QMatrix4x4::data() both store column after column, so the numbers are copied in
        // order without a transpose.
        for (int i = 0; i < 16; ++i) m.data()[i] = float(n.matrix[std::size_t(i)]);
        p.position = m.column(3).toVector3D();
        const QVector3D sx = m.column(0).toVector3D(), sy = m.column(1).toVector3D(), sz = m.column(2).toVector3D();
        // The length of each column is the scale of that axis: a first column (0, 2, 0) gives
        // scale 2, and dividing by it leaves the unit axis (0, 1, 0) for the rotation.
        p.scale = QVector3D(sx.length(), sy.length(), sz.length());
        QMatrix3x3 r;
        for (int row = 0; row < 3; ++row) {
            // The lower limit avoids a division by zero when an axis is scaled to nothing.
            r(row, 0) = sx[row] / std::max(1e-9f, p.scale.x());
            r(row, 1) = sy[row] / std::max(1e-9f, p.scale.y());
            r(row, 2) = sz[row] / std::max(1e-9f, p.scale.z());
        }
        p.rotation = QQuaternion::fromRotationMatrix(r).normalized();
        return p;
    }
    if (n.translation.size() == 3)
        p.position = QVector3D(float(n.translation[0]), float(n.translation[1]), float(n.translation[2]));
    // glTF stores x, y, z, w, but the QQuaternion constructor takes the scalar w first.
    if (n.rotation.size() == 4)
        p.rotation = QQuaternion(float(n.rotation[3]), float(n.rotation[0]), float(n.rotation[1]), float(n.rotation[2]))
                         .normalized();
    if (n.scale.size() == 3) p.scale = QVector3D(float(n.scale[0]), float(n.scale[1]), float(n.scale[2]));
    return p;
}

// The cache is keyed by image, not by texture index, so two glTF textures that use the same image
// share one Texture. Null means there is no usable image.
std::shared_ptr<Texture> image_texture(const tinygltf::Model& m, int texture_index,
                                       std::map<int, std::shared_ptr<Texture>>& cache) {
    if (texture_index < 0 || std::size_t(texture_index) >= m.textures.size()) return nullptr;
    const int source = m.textures[std::size_t(texture_index)].source;
    if (source < 0 || std::size_t(source) >= m.images.size()) return nullptr;
    auto it = cache.find(source);
    if (it != cache.end()) return it->second;
    const tinygltf::Image& img = m.images[std::size_t(source)];
    QImage q;
    if (!img.image.empty() && img.width > 0 && img.height > 0 && img.bits == 8 &&
        img.image.size() >= std::size_t(img.width) * std::size_t(img.height) * std::size_t(img.component)) {
        const QImage::Format format = img.component == 4   ? QImage::Format_RGBA8888
                                      : img.component == 3 ? QImage::Format_RGB888
                                                           : QImage::Format_Grayscale8;
        // A QImage built on foreign memory only points at it; copy() gives it its own pixels, so
        // it no longer depends on the tinygltf model, which ends with `parse`.
        q = QImage(img.image.data(), img.width, img.height, img.width * img.component, format).copy();
    } else if (img.bufferView >= 0 && std::size_t(img.bufferView) < m.bufferViews.size()) {
        // Pixels left undecoded: decode the embedded file ourselves.
        const auto& view = m.bufferViews[std::size_t(img.bufferView)];
        if (view.buffer >= 0 && std::size_t(view.buffer) < m.buffers.size() &&
            view.byteOffset + view.byteLength <= m.buffers[std::size_t(view.buffer)].data.size())
            q = QImage::fromData(m.buffers[std::size_t(view.buffer)].data.data() + view.byteOffset,
                                 int(view.byteLength));
    }
    std::shared_ptr<Texture> t = q.isNull() ? nullptr : std::make_shared<Texture>(q, true, true);
    // A failed decode is stored as null as well, so each image is tried once per parse and its
    // materials simply go without a texture.
    cache.emplace(source, t);
    return t;
}

// Always returns a material: an index that names nothing, such as −1 on a primitive without one,
// gives the default material.
std::shared_ptr<Material> make_material(const tinygltf::Model& m, int index,
                                        std::map<int, std::shared_ptr<Texture>>& textures) {
    auto mat = std::make_shared<Material>();
    // Lasts only for that default material; a material from the file overwrites it with its own
    // factor below.
    mat->roughness = 0.8f;
    if (index < 0 || std::size_t(index) >= m.materials.size()) return mat;
    const tinygltf::Material& src = m.materials[std::size_t(index)];
    mat->name = src.name;
    const auto& pbr = src.pbrMetallicRoughness;
    // The factors are linear, so the three colour components are encoded as sRGB; alpha is a plain
    // ratio and is copied as it is.
    if (pbr.baseColorFactor.size() == 4)
        mat->albedo = QVector4D(linear_to_srgb(float(pbr.baseColorFactor[0])), linear_to_srgb(float(pbr.baseColorFactor[1])),
                                linear_to_srgb(float(pbr.baseColorFactor[2])), float(pbr.baseColorFactor[3]));
    mat->metallic = float(pbr.metallicFactor);
    mat->roughness = float(pbr.roughnessFactor);
    mat->albedo_texture = image_texture(m, pbr.baseColorTexture.index, textures);
    mat->double_sided = src.doubleSided;
    if (src.alphaMode == "BLEND") {
        mat->blend = BlendMode::Alpha;
        // Blended surfaces still pass the depth test but do not write depth, so they do not hide
        // what is drawn behind them later.
        mat->depth_write = false;
    }
    // Black is glTF's default for emission; it leaves the emission fields of Material untouched.
    if (src.emissiveFactor.size() == 3 && (src.emissiveFactor[0] > 0 || src.emissiveFactor[1] > 0 || src.emissiveFactor[2] > 0)) {
        mat->emission = QVector3D(linear_to_srgb(float(src.emissiveFactor[0])), linear_to_srgb(float(src.emissiveFactor[1])),
                                  linear_to_srgb(float(src.emissiveFactor[2])));
        mat->emission_energy = 1.0f;
    }
    return mat;
}

// Fills `d` from one primitive. Positions are required and set the vertex count n; any other
// attribute is used only when it has exactly n entries. False means the caller drops the
// primitive, and `d` may then be half filled.
bool make_surface(const tinygltf::Model& m, const tinygltf::Primitive& prim, MeshData& d) {
    // −1 stands for a primitive that gives no mode, which glTF defines as triangles.
    if (prim.mode != -1 && prim.mode != TINYGLTF_MODE_TRIANGLES) return false;
    auto attr = [&](const char* name) {
        auto it = prim.attributes.find(name);
        // A missing attribute becomes index −1, which read_floats refuses, so optional attributes
        // need no separate test.
        return it == prim.attributes.end() ? -1 : it->second;
    };
    std::vector<float> v;
    int comps = 0;
    if (!read_floats(m, attr("POSITION"), v, comps) || comps != 3) return false;
    const std::size_t n = v.size() / 3;
    d.positions.resize(n);
    for (std::size_t i = 0; i < n; ++i) d.positions[i] = QVector3D(v[3 * i], v[3 * i + 1], v[3 * i + 2]);
    d.normals.assign(n, QVector3D(0, 1, 0));
    if (read_floats(m, attr("NORMAL"), v, comps) && comps == 3 && v.size() == 3 * n)
        for (std::size_t i = 0; i < n; ++i) d.normals[i] = QVector3D(v[3 * i], v[3 * i + 1], v[3 * i + 2]);
    auto uv_set = [&](const char* name, std::vector<QVector2D>& out) {
        if (read_floats(m, attr(name), v, comps) && comps == 2 && v.size() == 2 * n) {
            out.resize(n);
            for (std::size_t i = 0; i < n; ++i) out[i] = QVector2D(v[2 * i], v[2 * i + 1]);
        }
    };
    uv_set("TEXCOORD_0", d.uvs);
    uv_set("TEXCOORD_1", d.uv2s);
    if (read_floats(m, attr("COLOR_0"), v, comps) && (comps == 3 || comps == 4) && v.size() == std::size_t(comps) * n) {
        d.colors.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            const float* c = &v[std::size_t(comps) * i];
            // glTF vertex colours are linear, while the fragment template decodes v_color with
            // to_linear, so they are encoded here to come out nearly unchanged.
            d.colors[i] = QVector4D(linear_to_srgb(c[0]), linear_to_srgb(c[1]), linear_to_srgb(c[2]), comps == 4 ? c[3] : 1.0f);
        }
    }
    std::vector<float> w;
    int wc = 0;
    // Joints and weights are taken together or not at all, so the two arrays have the same length.
    if (read_floats(m, attr("JOINTS_0"), v, comps) && comps == 4 && v.size() == 4 * n &&
        read_floats(m, attr("WEIGHTS_0"), w, wc) && wc == 4 && w.size() == 4 * n) {
        d.joints.resize(n);
        d.weights.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            d.joints[i] = QVector4D(v[4 * i], v[4 * i + 1], v[4 * i + 2], v[4 * i + 3]);
            QVector4D wt(w[4 * i], w[4 * i + 1], w[4 * i + 2], w[4 * i + 3]);
            const float sum = wt.x() + wt.y() + wt.z() + wt.w();
            // Skinning needs weights that add up to 1: (2, 1, 1, 0) becomes (0.5, 0.25, 0.25, 0).
            // With a sum of 0 the vertex follows its first joint fully instead of being divided by
            // zero.
            d.weights[i] = sum > 0 ? wt / sum : QVector4D(1, 0, 0, 0);
        }
    }
    if (prim.indices >= 0) {
        if (!read_indices(m, prim.indices, d.indices)) return false;
        // One index beyond the vertices rejects the whole primitive, so a mesh never refers to a
        // vertex it does not have.
        for (auto i : d.indices)
            if (i >= n) return false;
    } else {
        d.indices.resize(n);
        for (std::size_t i = 0; i < n; ++i) d.indices[i] = std::uint32_t(i);
    }
    // Drops an incomplete last triangle: 7 / 3 × 3 keeps 6 indices.
    d.indices.resize(d.indices.size() / 3 * 3);
    return true;
}

// Gives a name not yet in `taken` and records it. Three bones called "arm" become "arm", "arm_2"
// and "arm_3"; an empty name starts from the fallback. Bones must differ by name because skins and
// animation tracks refer to them by name, not by index.
std::string unique_name(std::string name, std::set<std::string>& taken, const std::string& fallback) {
    if (name.empty()) name = fallback;
    std::string out = name;
    for (int k = 2; taken.count(out); ++k) out = name + "_" + std::to_string(k);
    taken.insert(out);
    return out;
}

} // namespace

// Builds a new model on each call, without the cache. On failure it returns null and writes the
// message if `error` is given; on success `error` is left as it was.
std::shared_ptr<SkinnedModel> GltfLoader::parse(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& message) -> std::shared_ptr<SkinnedModel> {
        if (error) *error = message;
        return nullptr;
    };
    std::error_code ec;
    // The overload with an error code reports a bad path as "not a file" instead of throwing.
    if (!std::filesystem::is_regular_file(path, ec)) return fail("Modèle 3D introuvable : " + path);
    tinygltf::Model m;
    {
        tinygltf::TinyGLTF reader;
        std::string err, warn;
        bool ok = false;
        // An exception from the reader is turned into the same null result as an ordinary read
        // failure.
        try {
            ok = reader.LoadBinaryFromFile(&m, &err, &warn, path);
        } catch (...) {
            ok = false;
        }
        if (!ok) return fail("Modèle 3D illisible : " + path + (err.empty() ? "" : " (" + err + ")"));
    }

    auto model = std::make_shared<SkinnedModel>();
    model->path = path;
    model->name = std::filesystem::path(path).stem().string();

    const std::size_t count = m.nodes.size();
    // glTF lists only children, so the parent of each node is worked out once here; −1 marks a
    // node that no other node lists.
    std::vector<int> parent(count, -1);
    for (std::size_t i = 0; i < count; ++i)
        for (int c : m.nodes[i].children)
            if (c >= 0 && std::size_t(c) < count) parent[std::size_t(c)] = int(i);

    // Joints of every skin form one skeleton.
    std::vector<bool> joint(count, false);
    for (const auto& s : m.skins)
        for (int j : s.joints)
            if (j >= 0 && std::size_t(j) < count) joint[std::size_t(j)] = true;
    std::set<std::string> taken;
    // Maps a node index to its bone index, −1 for nodes that are no joint. Everything below that
    // asks whether a node is a bone reads this table.
    std::vector<int> bone_of(count, -1);
    std::set<int> joint_parents;
    // Adds a joint and then, depth first, the joints directly below it, so a parent's bone index
    // is always lower than its children's. With armature 0, hip 1 and spine 2, the call for node 1
    // makes hip bone 0 with parent −1 and spine bone 1 with parent 0.
    std::function<void(int, int)> add_bones = [&](int node, int parent_bone) {
        if (bone_of[std::size_t(node)] >= 0) return;
        const int b = int(model->bones.size());
        // Set before the children are visited, so a node met again, even through a loop in the
        // file, ends at the test above.
        bone_of[std::size_t(node)] = b;
        model->bones.push_back({unique_name(m.nodes[std::size_t(node)].name, taken, "bone_" + std::to_string(node)),
                                parent_bone, node_pose(m.nodes[std::size_t(node)])});
        for (int c : m.nodes[std::size_t(node)].children)
            if (c >= 0 && std::size_t(c) < count && joint[std::size_t(c)]) add_bones(c, b);
    };
    for (std::size_t i = 0; i < count; ++i)
        if (joint[i] && (parent[i] < 0 || !joint[std::size_t(parent[i])])) {
            // A root joint is one whose parent is no joint. −1 is recorded too: root joints with
            // and without a parent give two entries, and then no single node can serve as the
            // skeleton.
            joint_parents.insert(parent[i]);
            add_bones(int(i), -1);
        }
    // The armature node becomes the skeleton when all root joints share it.
    if (joint_parents.size() == 1 && *joint_parents.begin() >= 0) {
        model->skeleton_node = *joint_parents.begin();
        // This name becomes the node part of every track path, so an unnamed armature needs a
        // fixed substitute.
        model->skeleton_name = m.nodes[std::size_t(model->skeleton_node)].name.empty()
                                   ? "Skeleton"
                                   : m.nodes[std::size_t(model->skeleton_node)].name;
    }

    for (const auto& s : m.skins) {
        auto data = std::make_shared<SkinData>();
        std::vector<float> ibm;
        int comps = 0;
        const bool has_ibm = s.inverseBindMatrices >= 0 && read_floats(m, s.inverseBindMatrices, ibm, comps) && comps == 16;
        for (std::size_t j = 0; j < s.joints.size(); ++j) {
            const int node = s.joints[j];
            const int b = node >= 0 && std::size_t(node) < count ? bone_of[std::size_t(node)] : -1;
            // The vertices' joint numbers index this list, so a joint that names no node still
            // takes its place, with an empty name; leaving it out would shift all later joints.
            data->joints.push_back(b >= 0 ? model->bones[std::size_t(b)].name : std::string());
            // QMatrix4x4 starts as the identity, which stays when the file gives no matrix for
            // this joint.
            QMatrix4x4 inv;
            if (has_ibm && ibm.size() >= (j + 1) * 16)
                for (int k = 0; k < 16; ++k) inv.data()[k] = ibm[j * 16 + std::size_t(k)];
            data->inverse_binds.push_back(inv);
        }
        model->skins.push_back(data);
    }

    std::map<int, std::shared_ptr<Texture>> textures;
    std::map<int, std::shared_ptr<Material>> materials;
    for (std::size_t i = 0; i < m.meshes.size(); ++i) {
        SkinnedModel::MeshSpec entry;
        entry.name = m.meshes[i].name;
        for (const auto& prim : m.meshes[i].primitives) {
            MeshData d;
            if (!make_surface(m, prim, d)) continue;
            // Keyed by material index, with −1 for primitives that have none, so those share one
            // default material. A new key starts as null and is filled on the next line.
            auto& mat = materials[prim.material];
            if (!mat) mat = make_material(m, prim.material, textures);
            entry.surfaces.push_back({std::make_shared<Mesh>(std::move(d)), mat});
        }
        // Added even when no primitive was usable, because nodes refer to meshes by their glTF
        // index.
        model->meshes.push_back(std::move(entry));
    }

    // Nodes keep their glTF indices; children, roots and skeleton_node all count on that.
    model->nodes.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const tinygltf::Node& n = m.nodes[i];
        auto& entry = model->nodes[i];
        entry.name = n.name.empty() ? "node_" + std::to_string(i) : n.name;
        entry.transform = node_pose(n);
        // Mesh and skin numbers carry over directly, since meshes and skins were added one for one
        // in file order.
        entry.mesh = n.mesh;
        entry.skin = n.skin;
        entry.bone = bone_of[i];
        for (int c : n.children)
            if (c >= 0 && std::size_t(c) < count) entry.children.push_back(c);
    }
    if (!m.scenes.empty()) {
        // tinygltf gives −1 when the file names no default scene; the clamp turns that into scene
        // 0, and a number past the end into the last scene.
        const auto& scene = m.scenes[std::size_t(std::clamp(m.defaultScene, 0, int(m.scenes.size()) - 1))];
        for (int r : scene.nodes)
            if (r >= 0 && std::size_t(r) < count) model->roots.push_back(r);
    } else {
        // Without any scene, every node that has no parent is a root.
        for (std::size_t i = 0; i < count; ++i)
            if (parent[i] < 0) model->roots.push_back(int(i));
    }

    // Animations: joint channels become bone tracks; other targets are not animated.
    for (std::size_t a = 0; a < m.animations.size(); ++a) {
        const tinygltf::Animation& anim = m.animations[a];
        auto clip = std::make_shared<Clip>(anim.name.empty() ? "animation_" + std::to_string(a) : anim.name);
        float length = 0;
        for (const auto& ch : anim.channels) {
            const int node = ch.target_node;
            // Checked before any data is read, so channels that move ordinary nodes cost nothing.
            if (node < 0 || std::size_t(node) >= count || bone_of[std::size_t(node)] < 0) continue;
            if (ch.sampler < 0 || std::size_t(ch.sampler) >= anim.samplers.size()) continue;
            const auto& sampler = anim.samplers[std::size_t(ch.sampler)];
            ClipTrack track;
            if (ch.target_path == "translation")
                track.type = TrackType::Position;
            else if (ch.target_path == "rotation")
                track.type = TrackType::Rotation;
            else if (ch.target_path == "scale")
                track.type = TrackType::Scale;
            else
                continue;
            // Uses the bone's unique name rather than the node's own, so a track still finds its
            // bone when the file repeats a name. The form is the "<node path>:<bone>" that
            // ClipPlayer expects.
            track.path = model->skeleton_name + ":" + model->bones[std::size_t(bone_of[std::size_t(node)])].name;
            // Cubic splines also end up as Linear, because their tangents are not kept.
            track.interpolation = sampler.interpolation == "STEP" ? Interpolation::Step : Interpolation::Linear;
            std::vector<float> times, values;
            int tc = 0, vc = 0;
            if (!read_floats(m, sampler.input, times, tc) || tc != 1) continue;
            if (!read_floats(m, sampler.output, values, vc)) continue;
            const int width = track.type == TrackType::Rotation ? 4 : 3;
            // Cubic splines store (in-tangent, value, out-tangent) per key: the values are read.
            const bool cubic = sampler.interpolation == "CUBICSPLINE";
            // Numbers per key: 3 for a position, 4 for a rotation, 12 for a cubic rotation with
            // its two tangents.
            const std::size_t per_key = std::size_t(width) * (cubic ? 3 : 1);
            // More values than needed are accepted; too few would make the loop below read past
            // the end, so the channel is dropped.
            if (vc != width || values.size() < times.size() * per_key) continue;
            for (std::size_t k = 0; k < times.size(); ++k) {
                // Steps over the in-tangent of a cubic key: for a position, key 2 starts at 2 × 9
                // + 3 = 21.
                const float* v = &values[k * per_key + (cubic ? std::size_t(width) : 0)];
                QVector4D value(v[0], v[1], v[2], width == 4 ? v[3] : 0.0f);
                // Stored rotations can be slightly off unit length, for example after packing into
                // small integers, so each key is normalised.
                if (width == 4) value = ClipTrack::from_quaternion(ClipTrack::to_quaternion(value).normalized());
                // Keeps the times in rising order: from 0, 0.5, 0.3, 0.8 only the first two keys
                // survive. Equal times are allowed.
                if (!track.times.empty() && times[k] < track.times.back()) break;
                track.times.push_back(times[k]);
                track.values.push_back(value);
                // The clip lasts until the latest key kept in any of its tracks.
                length = std::max(length, times[k]);
            }
            clip->add_track(std::move(track));
        }
        clip->length = length;
        model->clips->add(std::move(clip));
    }
    return model;
}

// Returns one shared, read-only model per path for the life of the program. The key is the path
// text as given, so another spelling of the same path is read separately, and a file changed after
// its first load is not read again.
std::shared_ptr<const SkinnedModel> GltfLoader::load(const std::string& path, std::string* error) {
    static std::map<std::string, std::shared_ptr<const SkinnedModel>> cache;
    auto it = cache.find(path);
    if (it != cache.end()) return it->second;
    auto model = parse(path, error);
    // Failures are not stored, so a later call tries the file again.
    if (model) cache.emplace(path, model);
    return model;
}

} // namespace velkora::render
