#pragma once
// Shader texts of the arena's materials (surface functions for the renderer's template).
#include <memory>

#include "platform/render/shader.h"

namespace velkora::shader_texts {

std::shared_ptr<render::Shader> pvc();
std::shared_ptr<render::Shader> turf();
std::shared_ptr<render::Shader> net();
std::shared_ptr<render::Shader> contact_shadow();
std::shared_ptr<render::Shader> selection_shell();
std::shared_ptr<render::Shader> flame_shell();

// The athletes' outfit: jersey, cloth (fabric), loader (rubber) and lens.
std::shared_ptr<render::Shader> jersey();
std::shared_ptr<render::Shader> cloth();
std::shared_ptr<render::Shader> loader();
std::shared_ptr<render::Shader> lens();

} // namespace velkora::shader_texts
