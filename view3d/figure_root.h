#pragma once
// A figure's root node. It can undo its parent's scale before turning, so that a figure standing
// on the squeezed stage is turned, not squeezed, in the rendered frame.
#include <QMatrix4x4>

#include "platform/render/node.h"

namespace velkora {

class FigureRoot : public render::Node {
public:
    using Node::Node;
    QVector3D counter_scale{1, 1, 1};
    QMatrix4x4 transform() const override {
        QMatrix4x4 m;
        m.translate(position);
        m.scale(counter_scale);
        m.rotate(rotation);
        m.scale(scale);
        return m;
    }
};

} // namespace velkora
