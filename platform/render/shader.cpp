/*
 * Numbers each newly constructed shader from 1 upward and shares shaders by name through a static
 * cache that keeps them alive until program exit.
 */
#include "platform/render/shader.h"

#include <unordered_map>

namespace velkora::render {

namespace {
std::uint64_t next_shader_id = 1;
}

Shader::Shader(std::string surface_code, std::string vertex_code)
    : surface_(std::move(surface_code)), vertex_(std::move(vertex_code)), id_(next_shader_id++) {}

std::shared_ptr<Shader> Shader::cached(const std::string& name, const std::string& surface_code,
                                       const std::string& vertex_code) {
    static std::unordered_map<std::string, std::shared_ptr<Shader>> cache;
    auto it = cache.find(name);
    // The name alone is the key: on a hit, the texts passed in are ignored.
    if (it != cache.end()) return it->second;
    auto s = std::make_shared<Shader>(surface_code, vertex_code);
    cache.emplace(name, s);
    return s;
}

} // namespace velkora::render
