/*
 * Implements the scene tree: a parent owns its children through unique_ptr, a child points back
 * with a raw pointer that add and remove keep right, and global transforms and visibility are
 * worked out on request by walking up those pointers.
 */
#include "platform/render/node.h"

#include <algorithm>
#include <cmath>

namespace velkora::render {

Node::Node(std::string n) : name(std::move(n)) {}
Node::~Node() = default;

Node* Node::add(std::unique_ptr<Node> child) {
    child->parent_ = this;
    children_.push_back(std::move(child));
    return children_.back().get();
}

std::unique_ptr<Node> Node::remove(Node* child) {
    auto it =
        std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == child; });
    if (it == children_.end()) return nullptr;
    auto out = std::move(*it);
    children_.erase(it);
    out->parent_ = nullptr;
    return out;
}

void Node::clear_children() {
    children_.clear();
}

Node* Node::find(const std::string& node_name) {
    if (name == node_name) return this;
    for (auto& c : children_)
        if (auto* f = c->find(node_name)) return f;
    return nullptr;
}

// Scale acts first, then rotation, then translation: with scale 2 and position (5, 0, 0), the
// point (1, 0, 0) lands at (7, 0, 0).
QMatrix4x4 Node::transform() const {
    QMatrix4x4 m;
    m.translate(position);
    m.rotate(rotation);
    m.scale(scale);
    return m;
}

QMatrix4x4 Node::global_transform() const {
    return parent_ ? parent_->global_transform() * transform() : transform();
}

bool Node::visible_in_tree() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible) return false;
    return true;
}

// Replaces the whole rotation, tilt included. Qt takes degrees here, so pi / 2 becomes 90.
void Node::set_yaw(float radians) {
    rotation = QQuaternion::fromAxisAndAngle(0, 1, 0, radians * 180.0f / float(M_PI));
}

} // namespace velkora::render
