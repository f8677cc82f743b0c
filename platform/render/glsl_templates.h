#pragma once
// The renderer's program template: one vertex and one fragment text into which a material's
// shader text is inserted. Written for the GLSL ES 3.00 / GLSL 3.30 common subset.
#include <string>

namespace velkora::render::glsl {

// The version line and precision qualifiers for the current context.
std::string header(bool gles);
std::string vertex_template();
std::string fragment_template();
std::string depth_fragment();
std::string sky_vertex();
std::string sky_fragment();

} // namespace velkora::render::glsl
