#include "view3d/shader_texts.h"

namespace velkora::shader_texts {

std::shared_ptr<render::Shader> pvc() {
    return render::Shader::cached("pvc", R"GLSL(
uniform float obstacle_height;
uniform float obstacle_width;
uniform float obstacle_depth;
uniform vec3 red;
uniform vec3 blue;
uniform float cap_start;
uniform float seam_repeat;
uniform float tube;
uniform float angular_panel;

float near_line(float dist, float half_width, float aa) { return 1.0 - smoothstep(half_width, half_width + aa, dist); }

void surface(inout Surface s) {
    float u = v_uv.x;
    float v = v_uv.y;
    vec3 p = v_local;
    float a = max(max(abs(dFdx(v)), abs(dFdy(v))), 0.001);
    float blue_w;
    if (tube > 0.5) {
        blue_w = 1.0 - smoothstep(0.065 - a, 0.065 + a, min(v, 1.0 - v));
    } else {
        blue_w = smoothstep(cap_start - a, cap_start + a, v);
    }
    float half_w = max(obstacle_width * 0.5, 0.01);
    if (angular_panel > 1.5) {
        blue_w = 0.82 * smoothstep(0.12, 0.72, p.x / half_w);
    } else if (angular_panel > 0.5) {
        blue_w = 1.0 - smoothstep(0.78, 0.97, abs(p.x) / half_w);
    }
    vec3 dye = mix(red, blue, blue_w);

    float weld = near_line(abs(v - cap_start), 0.003, a);
    float welt = near_line(abs(v - 0.06), 0.012, a);
    float lip = near_line(abs(v - cap_start - 0.009), 0.004, a);

    float seam;
    if (tube > 0.5) {
        float q = v * seam_repeat;
        float aa = max(max(abs(dFdx(q)), abs(dFdy(q))), 0.001);
        seam = 0.18 * near_line(abs(fract(q + 0.5) - 0.5), 0.003, aa);
    } else {
        float q = u * seam_repeat;
        float aa = max(max(abs(dFdx(q)), abs(dFdy(q))), 0.002);
        float fade = 1.0 - smoothstep(cap_start - 0.045, cap_start, v);
        seam = 0.24 * near_line(abs(fract(q + 0.5) - 0.5), 0.003, aa) * fade;
    }

    float eta = p.y / max(obstacle_height, 0.1);
    float contact = smoothstep(0.0, 0.28, eta);
    float crown = smoothstep(0.45, 1.0, eta);
    float wave = sin(6.2831853 * seam_repeat * u) * sin(3.14159265 * v);
    float hem = 0.045 * sin(66.0 * p.y + 11.0 * p.x) * exp(-11.0 * p.y);
    float footprint = max(length(dFdx(p)), length(dFdy(p)));
    float grain = 0.008 * sin(410.0 * p.x) * sin(380.0 * p.y + 410.0 * p.z) * (1.0 - smoothstep(0.002, 0.009, footprint));

    vec3 color = dye * (0.78 + 0.22 * contact) * (1.0 - 0.22 * weld - 0.19 * welt - seam + 0.024 * wave + hem) +
                 dye * (0.08 * lip + 0.045 * crown);
    if (tube < 0.5) {
        float patch_w = (1.0 - smoothstep(0.065, 0.075, abs(p.x))) * (1.0 - smoothstep(0.075, 0.085, abs(p.y - 0.20))) *
                        smoothstep(0.42 * obstacle_depth, 0.48 * obstacle_depth, abs(p.z));
        color = mix(color, 0.40 * dye, 0.70 * patch_w);
    }
    s.albedo = color;
    s.ao = 0.72 + 0.28 * contact;
    s.roughness = 0.36 + 0.14 * weld + 0.10 * welt + grain;
}
)GLSL");
}

std::shared_ptr<render::Shader> turf() {
    return render::Shader::cached("turf", R"GLSL(
uniform float grid_opacity;

float cell_noise(vec2 c) { return fract(sin(dot(c, vec2(127.1, 311.7))) * 43758.5453); }

void surface(inout Surface s) {
    vec2 g = v_world.xz;
    float stripe = fract((g.y + 22.5) / 6.0) >= 0.5 ? 1.0 : 0.0;
    vec3 green = mix(vec3(0.155, 0.34, 0.14), vec3(0.162, 0.355, 0.148), stripe);
    float patchiness = 0.5 + 0.20 * sin(0.7 * g.x) * sin(0.63 * g.y) + 0.10 * sin(1.43 * g.x + 0.77 * g.y);
    float footprint = max(length(dFdx(v_world)), length(dFdy(v_world)));
    float fibre = (cell_noise(floor(g * 95.0)) - 0.5) * 0.07 * (1.0 - smoothstep(0.009, 0.040, footprint));
    float side = mix(1.0, 0.91, smoothstep(13.6, 15.0, abs(g.x)));
    vec2 q = (g - vec2(-15.0, -22.5)) / 1.5;
    vec2 dist = abs(fract(q + 0.5) - 0.5) * 1.5;
    vec2 aa = max(vec2(max(abs(dFdx(g.x)), abs(dFdy(g.x))), max(abs(dFdx(g.y)), abs(dFdy(g.y)))), vec2(0.004));
    vec2 line = 1.0 - smoothstep(vec2(0.010), vec2(0.010) + aa, dist);
    float grid = max(line.x, line.y);
    s.albedo = mix(green * (0.96 + 0.035 * patchiness + fibre) * side, vec3(0.42, 0.51, 0.36), grid * grid_opacity);
    s.roughness = 0.96;
}
)GLSL");
}

std::shared_ptr<render::Shader> net() {
    return render::Shader::cached("net", R"GLSL(
void surface(inout Surface s) {
    vec2 p = v_local.xy;
    vec2 dist = abs(fract(p + 0.5) - 0.5);
    vec2 aa = vec2(max(abs(dFdx(p.x)), abs(dFdy(p.x))), max(abs(dFdx(p.y)), abs(dFdy(p.y))));
    vec2 line = 1.0 - smoothstep(vec2(0.012), vec2(0.012) + aa, dist);
    s.albedo = vec3(0.33, 0.45, 0.36);
    s.alpha = 0.28 * max(line.x, line.y);
}
)GLSL");
}

std::shared_ptr<render::Shader> contact_shadow() {
    return render::Shader::cached("contact_shadow", R"GLSL(
uniform float shadow_shape;

void surface(inout Surface s) {
    vec2 q = v_uv * 2.0 - 1.0;
    float e;
    if (shadow_shape > 1.5) {
        e = min(max(abs(q.x), abs(q.y) / 0.40), max(abs(q.x) / 0.40, abs(q.y)));
    } else if (shadow_shape > 0.5) {
        e = length(q);
    } else {
        e = max(abs(q.x), abs(q.y));
    }
    s.albedo = vec3(0.008, 0.016, 0.013);
    s.alpha = 0.37 * (1.0 - smoothstep(0.72, 1.0, e));
}
)GLSL");
}

std::shared_ptr<render::Shader> selection_shell() {
    return render::Shader::cached("selection_shell", R"GLSL(
float fade_band(float v, float rise, float fall) {
    return smoothstep(0.0, rise, v) * (1.0 - smoothstep(fall, 1.0, v));
}

void surface(inout Surface s) {
    vec3 n = normalize(v_normal);
    float rim = pow(1.0 - abs(dot(n, view_dir())), 2.6);
    float fade = fade_band(v_uv.y, 0.16, 0.80);
    s.albedo = vec3(1.0, 0.61, 0.16);
    s.alpha = rim * fade * (0.11 + 0.025 * sin(2.6 * u_time + 5.0 * v_uv.y));
}
)GLSL");
}

std::shared_ptr<render::Shader> flame_shell() {
    return render::Shader::cached("flame_shell", R"GLSL(
float fade_band(float v, float rise, float fall) {
    return smoothstep(0.0, rise, v) * (1.0 - smoothstep(fall, 1.0, v));
}

void surface(inout Surface s) {
    vec3 n = normalize(v_normal);
    float rim = pow(1.0 - abs(dot(n, view_dir())), 2.0);
    float flame = 0.55 + 0.45 * sin(55.0 * v_uv.x + 2.0 * sin(17.0 * v_uv.y - 9.0 * u_time));
    float fade = fade_band(v_uv.y, 0.14, 0.8);
    s.albedo = mix(vec3(1.0, 0.42, 0.015), vec3(1.0, 0.95, 0.24), rim);
    s.alpha = (0.10 + 0.85 * rim) * flame * fade;
}
)GLSL");
}

} // namespace velkora::shader_texts
