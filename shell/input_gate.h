#pragma once
// The exclusive-layer gate: while a top layer of the group "exclusive_ui" is shown (a blocker
// during a reward transaction, a reward receipt), kit buttons and touch scrollers outside that
// layer ignore input, even where the layer does not cover them.
class QWidget;

namespace velkora {

class InputGate {
public:
    static constexpr const char* GROUP = "exclusive_ui";

    // The exclusive layer on top of the canvas holding `node` (highest layer number, the later
    // one on ties), or null when `node` is not under a canvas or no such layer exists.
    static QWidget* top(const QWidget* node);
    // True when a top layer exists that is neither `node` nor one of its ancestors.
    static bool blocked(const QWidget* node);
};

} // namespace velkora
