#pragma once
// The once-per-process rework of the body model's clips for the figures: arm articulation,
// crawl legs, retimed reloads, longer run strides, support fingers on the fore-grip, play rules,
// and the arm-only library of the reload layer. Clips that change are copies; the model's own
// clips are never touched.
#include <memory>
#include <string>

#include "platform/render/clip_library.h"

namespace velkora {

class LocomotionClips {
public:
    // The refined library of a figure kind from the model's library and the articulation library
    // (which may be null). Preview libraries keep the reload clips as authored.
    static std::shared_ptr<render::ClipLibrary> refine(const render::ClipLibrary& model,
                                                       const render::ClipLibrary* articulation, bool preview);
    // The reload layer's library: the (retimed) "Recharge" clips with only their arm, hand,
    // finger, marker and pod tracks.
    static std::shared_ptr<render::ClipLibrary> reload_layer(const render::ClipLibrary& full);

    // The steps, exposed for tests. Each changes the clip it is given.
    static void articulate(render::Clip& clip, const render::Clip& articulation);
    static void refine_crawl(render::Clip& clip);
    static void retime_reload(render::Clip& clip);
    static void lengthen_strides(render::Clip& clip);
    static void refine_support_fingers(render::Clip& clip, const render::Clip& aiming);
    // Once when the name begins "Vers_", "Recharge", "Saut" or "Glissade", loops otherwise.
    static render::LoopMode play_rule(const std::string& name);
    // The source phase of a retimed reload phase (piecewise linear).
    static double reload_source_phase(double phase);
};

} // namespace velkora
