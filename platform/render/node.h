#pragma once
// A scene node: local transform (translation, rotation, scale), visibility, children, and
// optionally a mesh with its material, or a multi-instance mesh (one draw for many copies).
#include <memory>
#include <string>
#include <vector>

#include <QMatrix4x4>
#include <QQuaternion>
#include <QVector3D>

#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace velkora::render {

class Skin;

// Many copies of one mesh with one material: instance transforms relative to the owning node.
struct MultiMesh {
    std::vector<QMatrix4x4> transforms; // capacity = size
    int visible_count = 0;
};

class Node {
public:
    explicit Node(std::string name = {});
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    std::string name;
    QVector3D position;
    QQuaternion rotation;
    QVector3D scale{1, 1, 1};
    bool visible = true;
    bool cast_shadow = true;
    // Above 0: a height in this node's frame (a figure's standing height) whose size on screen
    // picks the level of detail of every mesh below it (Mesh::levels).
    float lod_height = 0.0f;

    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
    std::shared_ptr<MultiMesh> multimesh;
    // A skinned surface: drawn in its skeleton's frame with the skin's joint matrices.
    std::shared_ptr<Skin> skin;

    Node* parent() const { return parent_; }
    const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
    Node* add(std::unique_ptr<Node> child);
    template <class T = Node, class... Args> T* add_new(Args&&... args) {
        return static_cast<T*>(add(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    // Detaches a child and hands it back (null when it is not a child).
    std::unique_ptr<Node> remove(Node* child);
    void clear_children();
    // First descendant (depth first, this node first) with that name.
    Node* find(const std::string& node_name);

    // Local transform; a bone attachment answers its bone's pose instead.
    virtual QMatrix4x4 transform() const;
    QMatrix4x4 global_transform() const;
    // Visible itself and through every ancestor.
    bool visible_in_tree() const;
    // Turns about the up axis (radians, right-handed).
    void set_yaw(float radians);

private:
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
};

} // namespace velkora::render
