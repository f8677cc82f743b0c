/*
 * Supplies the GLSL texts from which the renderer's programs are put together. A mesh program is a
 * header, then the vertex template and either the lit fragment template or the depth-only one; the
 * sky has its own pair. The defines SKINNED, DEPTH_ONLY, UNLIT, CUSTOM_VERTEX and CUSTOM_SURFACE
 * switch parts on, and the CUSTOM_..._CODE words mark where a material's text goes. The `out`
 * variables of a vertex text and the `in` variables of its fragment text must keep the same names
 * and types, or the program does not link.
 */
#include "platform/render/glsl_templates.h"

namespace velkora::render::glsl {

// The result has to open the shader text, because GLSL allows nothing but blanks and comments
// before #version. Defines therefore go between this header and the template that tests them.
std::string header(bool gles) {
    // GLSL ES gives a fragment shader no default precision for float or for sampler2DShadow, so
    // the fragment template would not compile there without these lines.
    if (gles)
        return "#version 300 es\nprecision highp float;\nprecision highp int;\n"
               "precision highp sampler2D;\nprecision highp sampler2DShadow;\n";
    return "#version 330 core\n";
}

// Inserted CUSTOM_VERTEX_CODE must define vertex(pos, nrm) with inout parameters. It stands after
// the common uniforms but before the skinning block, so it can read u_time but not u_bones. It
// runs on the unskinned position, and v_local keeps its result, so a pattern computed from v_local
// sticks to the surface while the bones move. Only then come skinning, the instance's model matrix
// and the camera.
std::string vertex_template() {
    // The mat4 at location 8 takes 8 to 11 and the normal matrix 12 to 14, which leaves 15 for
    // a_bone_row, the last location every GL implementation must offer. Joint 5 reads texels 15,
    // 16 and 17 of its row; mat4 takes columns, so the three fetched rows are transposed. The four
    // weights must add up to 1, because only xyz of the sum is kept: a sum of 0.5 would pull the
    // vertex halfway to the origin. v_light is taken from a point pushed out along the normal,
    // which reduces false self-shadowing.
    return R"GLSL(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_uv;
layout(location = 4) in vec2 a_uv2;
layout(location = 8) in mat4 a_model;
layout(location = 12) in vec3 a_normal0;
layout(location = 13) in vec3 a_normal1;
layout(location = 14) in vec3 a_normal2;

uniform mat4 u_view_proj;
uniform mat4 u_light_view_proj;
uniform float u_time;
uniform float u_shadow_normal_offset;

out vec3 v_world;
out vec3 v_normal;
out vec4 v_color;
out vec2 v_uv;
out vec2 v_uv2;
out vec3 v_local;
out vec4 v_light;

#ifdef CUSTOM_VERTEX
CUSTOM_VERTEX_CODE
#endif

#ifdef SKINNED
// Joint matrices: one texture row per skin (a_bone_row), three texels per joint holding the rows
// of its 3 × 4 matrix.
layout(location = 5) in vec4 a_joints;
layout(location = 6) in vec4 a_weights;
layout(location = 15) in float a_bone_row;
uniform highp sampler2D u_bones;
mat4 joint_matrix(float joint) {
    ivec2 at = ivec2(int(joint) * 3, int(a_bone_row));
    vec4 r0 = texelFetch(u_bones, at, 0);
    vec4 r1 = texelFetch(u_bones, at + ivec2(1, 0), 0);
    vec4 r2 = texelFetch(u_bones, at + ivec2(2, 0), 0);
    return mat4(vec4(r0.x, r1.x, r2.x, 0.0), vec4(r0.y, r1.y, r2.y, 0.0), vec4(r0.z, r1.z, r2.z, 0.0),
                vec4(r0.w, r1.w, r2.w, 1.0));
}
#endif

void main() {
    vec3 pos = a_position;
    vec3 nrm = a_normal;
#ifdef CUSTOM_VERTEX
    vertex(pos, nrm);
#endif
    // Surface code reads the rest position (v_local), before any skinning.
    v_local = pos;
#ifdef SKINNED
    mat4 skin = a_weights.x * joint_matrix(a_joints.x) + a_weights.y * joint_matrix(a_joints.y) +
                a_weights.z * joint_matrix(a_joints.z) + a_weights.w * joint_matrix(a_joints.w);
    pos = (skin * vec4(pos, 1.0)).xyz;
    nrm = mat3(skin) * nrm;
#endif
    vec4 w = a_model * vec4(pos, 1.0);
#ifdef DEPTH_ONLY
    v_normal = nrm;
#else
    // The normal matrix (inverse transpose of the model's 3 × 3) comes per instance from the CPU.
    v_normal = normalize(mat3(a_normal0, a_normal1, a_normal2) * nrm);
#endif
    v_world = w.xyz;
    v_color = a_color;
    v_uv = a_uv;
    v_uv2 = a_uv2;
#ifndef DEPTH_ONLY
    v_light = u_light_view_proj * vec4(w.xyz + v_normal * u_shadow_normal_offset, 1.0);
#endif
    gl_Position = u_view_proj * w;
}
)GLSL";
}

// Surface is first filled from the uniforms, then multiplied by texture and vertex colour, and
// only then handed to the inserted surface(s), so material code sees the combined values and has
// the last word. That code must take an inout Surface; it may use view_dir and to_linear, declared
// above it, but not sky_color or the lighting functions below. use_normal_map starts false, so
// only inserted code can turn the normal map on. UNLIT skips the lighting but still goes through
// the tone map and the final 2.2 encoding.
std::string fragment_template() {
    // A light with a black colour is skipped, which is how an unused slot of the three is switched
    // off. Rim light is added before the n_dot_l test, so it also reaches sides turned away from
    // the light. Only light 0 asks for shadows, and points outside the shadow map count as lit. A
    // specular of 0.5 gives a base reflectance of 0.16 × 0.25 = 0.04. The tangent frame comes from
    // screen derivatives, so meshes need no tangents. The tone map can return negative components,
    // which max removes before pow, where they would be undefined.
    return R"GLSL(
in vec3 v_world;
in vec3 v_normal;
in vec4 v_color;
in vec2 v_uv;
in vec2 v_uv2;
in vec3 v_local;
in vec4 v_light;

out vec4 frag_color;

uniform vec4 u_albedo;
uniform float u_roughness;
uniform float u_metallic;
uniform float u_specular;
uniform vec3 u_emission;
uniform float u_clearcoat;
uniform float u_clearcoat_roughness;
uniform float u_rim;
uniform float u_rim_tint;
uniform float u_ao;
uniform float u_ao_light_affect;
uniform int u_use_texture;
uniform int u_vertex_color;
uniform int u_opaque;
uniform sampler2D u_albedo_texture;

uniform vec3 u_camera_pos;
uniform vec3 u_light_dir[3];
uniform vec3 u_light_color[3];
uniform int u_shadow_on;
uniform float u_shadow_bias;
uniform sampler2DShadow u_shadow_map;
uniform vec3 u_ambient;
uniform int u_has_sky;
uniform vec3 u_sky_top;
uniform vec3 u_sky_horizon;
uniform vec3 u_sky_ground_horizon;
uniform vec3 u_sky_ground_bottom;
uniform float u_reflection;
uniform int u_aces;
uniform float u_white;
uniform float u_exposure;
uniform float u_time;

const float PI = 3.14159265;

struct Surface {
    vec3 albedo;
    float alpha;
    float roughness;
    float metallic;
    float specular;
    vec3 emission;
    float clearcoat;
    float clearcoat_roughness;
    float rim;
    float rim_tint;
    float ao;
    float ao_light_affect;
    vec3 normal_map;
    bool use_normal_map;
};

vec3 view_dir() { return normalize(u_camera_pos - v_world); }
vec3 to_linear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }

#ifdef CUSTOM_SURFACE
CUSTOM_SURFACE_CODE
#endif

vec3 sky_color(vec3 d, float rough) {
    vec3 up_mix = mix(u_sky_horizon, u_sky_top, clamp(d.y * 1.6, 0.0, 1.0));
    vec3 down_mix = mix(u_sky_ground_horizon, u_sky_ground_bottom, clamp(-d.y * 4.0, 0.0, 1.0));
    vec3 c = d.y >= 0.0 ? up_mix : down_mix;
    vec3 average = 0.5 * (u_sky_horizon + mix(u_sky_top, u_sky_ground_bottom, 0.5));
    return mix(c, average, rough * rough);
}

float shadow_factor() {
    if (u_shadow_on == 0) return 1.0;
    vec3 p = v_light.xyz / v_light.w * 0.5 + 0.5;
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
    // One lookup: the linear filter of the depth comparison already blends a 2 × 2 footprint,
    // which is what software GL can afford per pixel.
    return texture(u_shadow_map, vec3(p.xy, p.z - u_shadow_bias));
}

vec3 tonemap(vec3 color) {
    color *= u_exposure;
    if (u_aces == 0) return color;
    const float A = 0.0245786;
    const float B = 0.000090537;
    const float C = 0.983729;
    const float D = 0.432951;
    const float E = 0.238081;
    const float bias = 1.8;
    mat3 rgb_to_rrt = mat3(vec3(0.59719, 0.07600, 0.02840) * bias, vec3(0.35458, 0.90834, 0.13383) * bias,
                           vec3(0.04823, 0.01566, 0.83777) * bias);
    mat3 odt_to_rgb = mat3(vec3(1.60475, -0.10208, -0.00327), vec3(-0.53108, 1.10813, -0.07276),
                           vec3(-0.07367, -0.00605, 1.07602));
    color = rgb_to_rrt * color;
    vec3 mapped = (color * (color + A) - B) / (color * (C * color + D) + E);
    mapped = odt_to_rgb * mapped;
    float w = u_white * bias;
    float white = (w * (w + A) - B) / (w * (C * w + D) + E);
    return mapped / white;
}

float ggx(float n_dot_h, float a) {
    float a2 = a * a;
    float d = n_dot_h * n_dot_h * (a2 - 1.0) + 1.0;
    return a2 / (PI * d * d);
}

void main() {
    Surface s;
    s.albedo = u_albedo.rgb;
    s.alpha = u_albedo.a;
    if (u_use_texture != 0) {
        vec4 t = texture(u_albedo_texture, v_uv);
        s.albedo *= to_linear(t.rgb);
        s.alpha *= t.a;
    }
    if (u_vertex_color != 0) {
        s.albedo *= to_linear(v_color.rgb);
        s.alpha *= v_color.a;
    }
    s.roughness = u_roughness;
    s.metallic = u_metallic;
    s.specular = u_specular;
    s.emission = u_emission;
    s.clearcoat = u_clearcoat;
    s.clearcoat_roughness = u_clearcoat_roughness;
    s.rim = u_rim;
    s.rim_tint = u_rim_tint;
    s.ao = u_ao;
    s.ao_light_affect = u_ao_light_affect;
    s.normal_map = vec3(0.5, 0.5, 1.0);
    s.use_normal_map = false;
#ifdef CUSTOM_SURFACE
    surface(s);
#endif
    vec3 color;
#ifdef UNLIT
    color = s.albedo + s.emission;
#else
    vec3 N = normalize(v_normal);
    if (!gl_FrontFacing) N = -N;
    vec3 V = view_dir();
    if (s.use_normal_map) {
        vec3 dp1 = dFdx(v_world);
        vec3 dp2 = dFdy(v_world);
        vec2 duv1 = dFdx(v_uv);
        vec2 duv2 = dFdy(v_uv);
        vec3 dp2perp = cross(dp2, N);
        vec3 dp1perp = cross(N, dp1);
        vec3 T = dp2perp * duv1.x + dp1perp * duv2.x;
        vec3 B = dp2perp * duv1.y + dp1perp * duv2.y;
        float invmax = inversesqrt(max(max(dot(T, T), dot(B, B)), 1e-12));
        vec3 m = s.normal_map * 2.0 - 1.0;
        N = normalize(T * invmax * m.x + B * invmax * m.y + N * m.z);
    }
    float n_dot_v = max(dot(N, V), 1e-4);
    float rough = clamp(s.roughness, 0.04, 1.0);
    float a = rough * rough;
    vec3 diffuse_color = s.albedo * (1.0 - s.metallic);
    float f0s = 0.16 * s.specular * s.specular;
    vec3 f0 = mix(vec3(f0s), s.albedo, s.metallic);
    float direct_ao = mix(1.0, s.ao, s.ao_light_affect);
    vec3 diffuse = vec3(0.0);
    vec3 specular = vec3(0.0);
    for (int i = 0; i < 3; ++i) {
        vec3 lc = u_light_color[i];
        if (dot(lc, lc) <= 0.0) continue;
        vec3 L = -u_light_dir[i];
        float n_dot_l = dot(N, L);
        if (s.rim > 0.0) {
            float rim_light = pow(max(0.0, 1.0 - n_dot_v), max(0.0, (1.0 - rough) * 16.0));
            diffuse += rim_light * s.rim * mix(vec3(1.0), s.albedo, s.rim_tint) * lc;
        }
        if (n_dot_l <= 0.0) continue;
        float sh = i == 0 ? shadow_factor() : 1.0;
        vec3 H = normalize(L + V);
        float n_dot_h = max(dot(N, H), 0.0);
        float l_dot_h = max(dot(L, H), 0.0);
        float a2 = a * a;
        float vis = 0.5 / (n_dot_l * sqrt(n_dot_v * n_dot_v * (1.0 - a2) + a2) +
                           n_dot_v * sqrt(n_dot_l * n_dot_l * (1.0 - a2) + a2));
        float fw = pow(1.0 - l_dot_h, 5.0);
        vec3 F = f0 + (1.0 - f0) * fw;
        vec3 light = lc * n_dot_l * sh * direct_ao;
        diffuse += diffuse_color * light;
        specular += ggx(n_dot_h, a) * vis * F * light;
        if (s.clearcoat > 0.0) {
            float ca = mix(0.001, 0.1, s.clearcoat_roughness);
            float fr = mix(0.04, 1.0, fw);
            specular += vec3(s.clearcoat * 0.25 / max(l_dot_h * l_dot_h, 0.01) * fr * ggx(n_dot_h, ca) * 0.25) * light;
        }
    }
    float ao = s.ao;
    diffuse += diffuse_color * u_ambient * ao;
    vec3 R = reflect(-V, N);
    // Analytic environment BRDF (Karis).
    vec4 c0 = vec4(-1.0, -0.0275, -0.572, 0.022);
    vec4 c1 = vec4(1.0, 0.0425, 1.04, -0.04);
    vec4 r = rough * c0 + c1;
    float a004 = min(r.x * r.x, exp2(-9.28 * n_dot_v)) * r.x + r.y;
    vec2 env = vec2(-1.04, 1.04) * a004 + r.zw;
    vec3 env_spec = f0 * env.x + env.y;
    vec3 sky = u_has_sky != 0 ? sky_color(R, rough) : u_ambient;
    specular += sky * env_spec * u_reflection * ao;
    if (s.clearcoat > 0.0) {
        float fc = 0.04 + 0.96 * pow(1.0 - n_dot_v, 5.0);
        specular += sky * fc * s.clearcoat * 0.25 * u_reflection * ao;
    }
    color = diffuse + specular + s.emission;
#endif
    color = tonemap(color);
    color = pow(max(color, vec3(0.0)), vec3(1.0 / 2.2));
    frag_color = vec4(color, u_opaque != 0 ? 1.0 : clamp(s.alpha, 0.0, 1.0));
}
)GLSL";
}

// The depth pass needs only the depth the rasteriser writes; the colour is a filler. It reads no
// varyings, which lets DEPTH_ONLY leave v_light unwritten. Opacity is not looked at, so a
// transparent surface fills the depth map like a solid one.
std::string depth_fragment() {
    return R"GLSL(
out vec4 frag_color;
void main() { frag_color = vec4(1.0); }
)GLSL";
}

// Draws one triangle larger than the screen from gl_VertexID alone, without vertex attributes.
// Vertices 0, 1 and 2 land on (−1, −1), (3, −1) and (−1, 3), which covers the whole view without a
// diagonal seam. The depth of 0.9999 lies just before the far plane, so the sky passes a test
// against a cleared depth buffer yet stays behind nearly everything.
std::string sky_vertex() {
    return R"GLSL(
out vec2 v_ndc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    v_ndc = p;
    gl_Position = vec4(p, 0.9999, 1.0);
}
)GLSL";
}

// Unprojects the pixel on the near and the far plane; the difference is the view ray, whatever the
// camera's position. The gradient must match sky_color in the fragment template, or reflections
// would show another sky than the background: the top colour is reached at d.y = 0.625, the
// ground's bottom colour at −0.25.
std::string sky_fragment() {
    return R"GLSL(
in vec2 v_ndc;
out vec4 frag_color;
uniform mat4 u_inv_view_proj;
uniform vec3 u_sky_top;
uniform vec3 u_sky_horizon;
uniform vec3 u_sky_ground_horizon;
uniform vec3 u_sky_ground_bottom;
void main() {
    vec4 a = u_inv_view_proj * vec4(v_ndc, -1.0, 1.0);
    vec4 b = u_inv_view_proj * vec4(v_ndc, 1.0, 1.0);
    vec3 d = normalize(b.xyz / b.w - a.xyz / a.w);
    vec3 c = d.y >= 0.0 ? mix(u_sky_horizon, u_sky_top, clamp(d.y * 1.6, 0.0, 1.0))
                        : mix(u_sky_ground_horizon, u_sky_ground_bottom, clamp(-d.y * 4.0, 0.0, 1.0));
    frag_color = vec4(pow(c, vec3(1.0 / 2.2)), 1.0);
}
)GLSL";
}

} // namespace velkora::render::glsl
