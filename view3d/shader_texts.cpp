/*
 * Supplies the GLSL surface functions of the field, its markers and the athletes' outfit, each
 * handed to the shader cache under its own name. A surface function reads interpolated inputs and
 * uniforms and fills in a `Surface` with colour, alpha, roughness and the like. The field and
 * marker texts and the lens stand alone, while the other outfit texts are joined from shared
 * pieces, with helpers placed ahead of the code that calls them. Many patterns are computed
 * instead of sampled, and they use screen derivatives to widen edges or fade detail as a pixel
 * covers more surface.
 */
#include "view3d/shader_texts.h"

namespace velkora::shader_texts {

std::shared_ptr<render::Shader> pvc() {
    // Seams repeat through `abs(fract(q + 0.5) - 0.5)`, the distance to the nearest whole number:
    // with 8 repeats and u = 0.26, q is 2.08 and the distance 0.08. The lower limits on the
    // derivative widths keep the two edges of `smoothstep` apart, since equal edges are undefined
    // in GLSL. The colour is darkened to 0.78 at the ground and recovers by 28% of the height; the
    // fine grain fades out once a pixel spans 0.002 to 0.009 units.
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

// The pattern is laid out in world x and z, so it does not depend on the mesh's texture
// coordinates. Mowing stripes are 3 units wide: z from -22.5 to -19.5 takes the darker green, the
// next 3 units the lighter one. Past |x| = 13.6 the turf dims, down to 0.91 at 15.
std::shared_ptr<render::Shader> turf() {
    // Grid lines lie 1.5 units apart, counted from the corner (-15, -22.5). The distance to a line
    // is scaled back to world units, so the line width stays in the same measure: x = -14 gives q
    // = 0.667 and a distance of 0.5, matching the line at -13.5. The fibre noise has cells of
    // about 0.0105 units and fades out as pixels grow past that size, where it would otherwise
    // flicker. A `grid_opacity` of 0 hides the grid.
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

// Strands lie on whole units of the local x and y, so scaling the node scales the mesh width with
// it. Alpha drops to 0 between strands. Taking the larger of the two line weights, not their sum,
// keeps a crossing at the same 0.28 as a single strand.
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

// `e` measures how far a point lies from the centre, reaching 1 at the shape's edge. The shadow is
// at its full 0.37 up to e = 0.72 and gone at 1, so the quad's border does not show.
// `shadow_shape` 0 gives a square, 1 a disc and 2 a cross, made as the smaller distance of two
// bars. In the cross, (0.9, 0.3) gives 0.9 for one bar and 2.25 for the other, so e is 0.9 and
// alpha about 0.11.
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

// Alpha comes from the rim term, near 0 where the surface faces the viewer and 1 at the
// silhouette, so the figure inside stays visible. The absolute value treats front and back faces
// alike. The band along v takes both ends to 0, which hides the shell's open rims, and the v term
// in the sine makes the pulse travel along the shell.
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

// Streaks run around the shell by `v_uv.x`, and the inner sine of v and time bends them so that
// they waver. Unlike the selection shell, the face keeps a base alpha of 0.10 before flame and
// fade are applied. `fade_band` is defined again here because each shader is a separate text.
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

namespace velkora::shader_texts {

namespace {

// Mask channels of the outfit: a surface the mask pass never wrote reads (0, 0, 0, 1).
const char* MASKS = R"GLSL(
uniform float masked;
vec4 mask_channels() { return masked > 0.5 ? v_color : vec4(0.0, 0.0, 0.0, 1.0); }
float detail_fade(vec3 p, float a, float b) { return 1.0 - smoothstep(a, b, max(length(dFdx(p)), length(dFdy(p)))); }
)GLSL";

// The trouser prints by style (−1 and 0: plain) and the printed colour.
const char* TROUSER_PRINT = R"GLSL(
float trouser_design(vec3 c, int style) {
    if (style == 1) return 1.0 - smoothstep(0.019, 0.027, abs(abs(c.x) - mix(0.155, 0.105, smoothstep(0.20, 0.95, c.y))));
    if (style == 2) return 1.0 - smoothstep(0.05, 0.09, abs(fract(5.0 * c.y + 5.0 * abs(c.x)) - 0.5));
    if (style == 3) return smoothstep(0.03, 0.22, sin(25.0 * c.x + sin(19.0 * c.y)) * cos(23.0 * c.z + 12.0 * c.y));
    if (style == 4) {
        vec2 q = abs(fract(14.0 * c.xy) - 0.5);
        return 1.0 - smoothstep(0.035, 0.065, min(q.x, q.y));
    }
    if (style == 5) return fract(5.0 * c.y + 8.0 * c.x + 0.35 * (fract(5.0 * c.y) >= 0.5 ? 1.0 : 0.0)) >= 0.78 ? 1.0 : 0.0;
    if (style == 6) {
        vec2 q = fract(13.0 * c.xy) - 0.5;
        return 1.0 - smoothstep(0.10, 0.18, length(q));
    }
    return 0.0;
}
vec3 trouser_print(vec3 c, vec3 dye, int style) {
    vec3 ink = style == 3 ? mix(vec3(0.035, 0.05, 0.06), 0.30 * dye, 0.35) : vec3(0.85, 0.91, 0.95);
    return mix(dye, ink, 0.90 * trouser_design(c, style));
}
)GLSL";

// Dyed cloth is recognised by texture colour: a texel whose red and blue both exceed green takes
// the team colour, with its blue as shading. (0.5, 0.2, 0.5) gives p = 1 and a shade of 1.0, while
// a grey texel gives p = 0 and keeps the texture. Mask red marks skin, green the trousers, and
// blue carries the cloth's depth offset by 0.5. The back panel mirrors x, so x = -0.195 reads the
// print at u = 1. Skin is mixed in last, so prints and the reload pulse do not tint it.
const char* JERSEY = R"GLSL(
uniform sampler2D garment;
uniform sampler2D occlusion;
uniform sampler2D shirt_print;
uniform vec3 team_color;
uniform vec3 trouser_color;
uniform int pants_pattern;
uniform int pattern;
uniform int has_shirt_print;
uniform float reload_pulse;

float jersey_design(vec3 c, int style) {
    if (style == 1) return fract(9.0 * c.y) >= 0.65 ? 1.0 : 0.0;
    if (style == 2) return fract(6.0 * c.y + 5.0 * abs(c.x)) >= 0.7 ? 1.0 : 0.0;
    if (style == 3) return sin(21.0 * c.x + sin(17.0 * c.y)) * cos(19.0 * c.z + 11.0 * c.y) >= 0.45 ? 1.0 : 0.0;
    if (style >= 4 && style <= 6) return trouser_design(c, style);
    if (style == 7) return 1.0 - smoothstep(0.065, 0.085, abs(c.x + 0.34 * c.y - 0.47));
    if (style == 8) return c.x >= 0.0 ? 1.0 : 0.0;
    if (style == 9) {
        vec2 q = vec2(19.0 * c.x, 16.0 * c.y);
        if (mod(floor(q.y), 2.0) >= 1.0) q.x += 0.5;
        q = abs(fract(q) - 0.5);
        return 1.0 - smoothstep(0.037, 0.065, abs(max(0.866 * q.x + 0.5 * q.y, q.y) - 0.36));
    }
    if (style == 10) return smoothstep(0.52, 0.66, sin(43.0 * c.y + 2.0 * sin(22.0 * c.x)));
    if (style == 11) return 1.0 - smoothstep(0.024, 0.036, abs(abs(c.x) - 0.10));
    return 0.0;
}

void surface(inout Surface s) {
    vec4 m = mask_channels();
    // The cloth position is the rest position, so prints stay on the cloth while the body moves.
    vec3 c = vec3(v_uv2, m.b - 0.5);
    vec3 t = texture(garment, v_uv).rgb;
    float p = smoothstep(0.08, 0.25, t.b - t.g) * smoothstep(0.06, 0.18, t.r - t.g);
    float a = m.r * (1.0 - p);
    float l = detail_fade(c, 0.012, 0.045);
    float w = sin(820.0 * c.x) * sin(820.0 * c.y + 820.0 * c.z) * 0.012 * l;
    vec3 dyed = team_color * clamp(t.b / 0.50, 0.65, 1.04);
    float d = jersey_design(c, pattern);
    vec3 printed = mix(dyed, vec3(0.86, 0.91, 0.94), 0.65 * d);
    vec3 jersey = mix(0.98 * t, 1.04 * printed, p);
    vec3 color = mix(jersey, trouser_print(c, trouser_color, pants_pattern), m.g) + w;
    if (c.z < -0.045 && c.y > 1.13 && c.y < 1.51 && abs(c.x) < 0.195) {
        color = mix(0.68 * team_color, vec3(0.85, 0.90, 0.94), 0.65 * d) + w;
        if (has_shirt_print != 0) {
            vec4 ink = texture(shirt_print, vec2(0.5 - c.x / 0.39, (1.51 - c.y) / 0.38));
            color = mix(color, ink.rgb, ink.a);
        }
    }
    float k = texture(occlusion, v_uv).r;
    color *= mix(0.78, 1.0, k);
    color = mix(color, vec3(0.95, 0.73, 0.23), 0.20 * reload_pulse);
    vec3 emission = vec3(0.3, 0.16, 0.03) * reload_pulse;
    s.ao = k;
    s.ao_light_affect = 0.3;
    // Bare skin keeps the texture.
    color = mix(color, 0.98 * t, a);
    emission *= 1.0 - a;
    vec3 n = normalize(vec3(sin(820.0 * c.x) * 0.035 * l * (1.0 - a), sin(820.0 * c.y) * 0.03 * l * (1.0 - a), 1.0));
    s.normal_map = n * 0.5 + 0.5;
    s.use_normal_map = true;
    s.albedo = to_linear(color);
    s.emission = emission;
    s.metallic = 0.0;
    s.roughness = mix(0.88, 0.70, a);
    s.specular = 0.24;
    s.rim = 0.12;
    s.rim_tint = 0.25;
}
)GLSL";

// The colours are layered and later ones cover earlier ones: trouser print (mask green), backpack
// (alpha), barrel (blue), headwear (red). An unmasked surface reads alpha 1 and the rest 0, so it
// comes out wholly in `backpack_color`. Metalness and low roughness follow the blue channel alone.
// Prints are placed by `v_local` here, not by the second texture coordinates as on the jersey.
const char* CLOTH = R"GLSL(
uniform vec3 headwear_color;
uniform vec3 barrel_color;
uniform vec3 backpack_color;
uniform vec3 trouser_color;
uniform int pattern;

void surface(inout Surface s) {
    vec4 m = mask_channels();
    vec3 f = v_local;
    float l = detail_fade(f, 0.008, 0.04);
    float yarn = sin(650.0 * f.x) * sin(610.0 * f.y + 650.0 * f.z) * 0.012 * l;
    vec3 color = mix(vec3(0.12, 0.15, 0.19), trouser_print(f, trouser_color, pattern), m.g) + yarn;
    color = mix(color, backpack_color, m.a);
    vec3 n = normalize(vec3(sin(650.0 * f.x) * 0.065 * l, sin(610.0 * f.y) * 0.045 * l, 1.0));
    s.normal_map = n * 0.5 + 0.5;
    s.use_normal_map = true;
    color = mix(color, barrel_color, m.b);
    color = mix(color, headwear_color, m.r);
    s.albedo = to_linear(color);
    s.metallic = 0.65 * m.b;
    s.roughness = mix(0.78, 0.24, m.b);
    s.specular = 0.25;
    s.rim = 0.20;
    s.rim_tint = 0.30;
}
)GLSL";

// The layers go from base to loader, backpack and barrel, so the order of the mixes decides which
// wins where masks overlap. As with the cloth, an unmasked surface reads alpha 1 and takes the
// backpack colour in place of `base_color`.
const char* LOADER = R"GLSL(
uniform vec3 base_color;
uniform vec3 loader_color;
uniform vec3 barrel_color;
uniform vec3 backpack_color;

void surface(inout Surface s) {
    vec4 m = mask_channels();
    vec3 color = mix(base_color, loader_color, m.r);
    color = mix(color, backpack_color, m.a);
    color = mix(color, barrel_color, m.b);
    s.albedo = to_linear(color);
    s.roughness = mix(0.65, 0.24, m.b);
    s.metallic = 0.65 * m.b;
    s.specular = 0.4;
}
)GLSL";

// The normal is flipped on back faces so that the inside of the lens gets its reflection band on
// the same side. The band peaks where the normal's upward part is 0.25 and ends about 0.263 to
// either side, roughly from -0.01 to 0.51. Towards grazing angles up to 22% of the tint is
// replaced by itself with red and blue swapped.
const char* LENS = R"GLSL(
uniform vec3 lens_tint;
uniform mat4 u_view_proj;

void surface(inout Surface s) {
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    float e = pow(1.0 - clamp(abs(dot(n, view_dir())), 0.0, 1.0), 2.0);
    vec3 mirror = mix(lens_tint, lens_tint.bgr, 0.22 * e);
    // The camera's up axis: the second row of the view-projection, for perspective and orthographic views.
    vec3 up = normalize(vec3(u_view_proj[0][1], u_view_proj[1][1], u_view_proj[2][1]));
    float band = pow(max(0.0, 1.0 - 3.8 * abs(dot(n, up) - 0.25)), 8.0);
    s.albedo = to_linear(mix(0.78 * mirror, vec3(0.74, 0.86, 0.97), 0.35 * band));
    s.metallic = 0.65;
    s.roughness = 0.13;
    s.specular = 0.6;
    s.clearcoat = 0.90;
    s.clearcoat_roughness = 0.12;
}
)GLSL";

} // namespace

std::shared_ptr<render::Shader> jersey() {
    // The order of the pieces matters: JERSEY calls `mask_channels`, `trouser_design` and
    // `trouser_print`, and GLSL needs them declared first. The first piece is made a `std::string`
    // because two character pointers cannot be added.
    return render::Shader::cached("outfit_jersey", std::string(MASKS) + TROUSER_PRINT + JERSEY);
}

std::shared_ptr<render::Shader> cloth() {
    return render::Shader::cached("outfit_cloth", std::string(MASKS) + TROUSER_PRINT + CLOTH);
}

std::shared_ptr<render::Shader> loader() {
    // The trouser print is left out because LOADER calls nothing from it.
    return render::Shader::cached("outfit_loader", std::string(MASKS) + LOADER);
}

std::shared_ptr<render::Shader> lens() {
    return render::Shader::cached("outfit_lens", LENS);
}

} // namespace velkora::shader_texts
