/*
 * Turns an obstacle record into a drawable node: build reads the sizes and type, create_mesh
 * supplies the geometry and sized_material the PVC look. Geometry starts as rows of points,
 * stacked upward from a plan outline or, for the snake, strung along z; normals, wall quads and
 * two end caps are then derived from them. Every row of a mesh must hold the same number of
 * points, because neighbouring rows are joined index by index. The type string is tested
 * separately in settings, outline and mesh_data, so a new type concerns all three.
 */
#include "view3d/inflatables.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/render/color.h"
#include "view3d/shader_texts.h"

namespace velkora {

using render::MeshData;

namespace {
constexpr double PI = 3.14159265358979323846;
// Row heights as fractions of h, crowded near floor and top where the profile curves. ROW_S holds
// the plan scale at the same index, and mesh_data reads 13 of each.
const double ROW_Y[13] = {0, 0.018, 0.045, 0.09, 0.24, 0.45, 0.65, 0.82, 0.9, 0.95, 0.978, 0.995, 1.0};
const double ROW_S[13] = {0.95, 0.98, 0.995, 1.0, 1.0, 1.0, 1.0, 1.0, 0.998, 0.985, 0.95, 0.86, 0.7};

double sgn(double v) {
    return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0);
}

// Rounds every corner of a closed polygon: the point rho toward the previous corner, the point
// rho toward the next, and a quadratic Bézier between them with the corner as control point.
std::vector<QVector2D> rounded(const std::vector<QVector2D>& corners, double rho, int samples) {
    std::vector<QVector2D> out;
    const std::size_t n = corners.size();
    for (std::size_t i = 0; i < n; ++i) {
        const QVector2D c = corners[i];
        const QVector2D prev = corners[(i + n - 1) % n], next = corners[(i + 1) % n];
        const QVector2D a = c + (prev - c).normalized() * float(rho);
        const QVector2D b = c + (next - c).normalized() * float(rho);
        for (int j = 0; j < samples; ++j) {
            // t runs from 0 to 1 inclusive, so samples must be at least 2. With rho above half the
            // shortest edge, the curves of neighbouring corners would overlap.
            const float t = float(j) / float(samples - 1);
            out.push_back((1 - t) * (1 - t) * a + 2 * (1 - t) * t * c + t * t * b);
        }
    }
    return out;
}

std::string key_text(const std::string& type, double w, double d, double h) {
    std::ostringstream s;
    // Sizes that agree to nine significant digits share one key; a box of 2, 1 and 1.5 gives
    // "inflatable:box:2:1:1.5".
    s.precision(9);
    s << "inflatable:" << type << ":" << w << ":" << d << ":" << h;
    return s.str();
}
} // namespace

Inflatables::TypeSettings Inflatables::settings(const std::string& type, double depth) {
    TypeSettings s;
    if (type == "box" || type == "temple" || type == "cross") {
        s = {0.95f, 4, 0, 1, true};
    } else if (type == "dorito") {
        s = {1.1f, 4, 0, 2, false};
    } else if (type == "cylindre" || type == "cake") {
        s = {0.86f, 6, 0, 0, false};
    } else if (type == "snake") {
        // About one seam per 1.5 of depth: depth 6 gives 4, while depth 2 rounds to 1 and is
        // raised to 2.
        s = {0.91f, std::max(2, int(std::lround(depth / 1.5))), 1, 0, false};
    } else if (type == "wing") {
        s = {1.1f, 4, 0, 2, false};
    } else {
        s = {0.95f, 4, 0, 0, false};
    }
    return s;
}

std::vector<QVector2D> Inflatables::outline(double w, double d, const std::string& type) {
    if (type == "dorito") {
        const std::vector<QVector2D> tri = {
            {float(-w / 2), float(d / 2)}, {float(w / 2), float(d / 2)}, {0, float(-d / 2)}};
        return rounded(tri, 0.035 * std::min(w, d), 8);
    }
    if (type == "cross") {
        const float a = float(w / 2), b = float(d / 2), tx = float(0.19 * w), tz = float(0.19 * d);
        const std::vector<QVector2D> plus = {{-a, -tz}, {-tx, -tz}, {-tx, -b}, {tx, -b}, {tx, -tz}, {a, -tz},
                                             {a, tz},   {tx, tz},   {tx, b},   {-tx, b}, {-tx, tz}, {-a, tz}};
        return rounded(plus, std::min(0.16, 0.08 * std::min(w, d)), 4);
    }
    // Superellipse exponent: 1 gives a true ellipse, 0.28 pushes points out toward the corners of
    // a rounded box. At 45 degrees the cosine 0.707 becomes 0.907, so the point sits at 91% of the
    // half-width instead of 71%.
    const double e = (type == "cylindre" || type == "cake") ? 1.0 : 0.28;
    std::vector<QVector2D> pts;
    for (int k = 0; k < 48; ++k) {
        const double a = 2 * PI * k / 48.0;
        const double c = std::cos(a), s = std::sin(a);
        // The power takes the absolute value and the sign is put back after, since a negative base
        // with a fractional exponent gives NaN.
        pts.emplace_back(float(sgn(c) * std::pow(std::abs(c), e) * w / 2),
                         float(sgn(s) * std::pow(std::abs(s), e) * d / 2));
    }
    return pts;
}

MeshData Inflatables::mesh_data(double w, double d, double h, const std::string& type) {
    const bool snake = type == "snake";
    std::vector<std::vector<QVector3D>> rows;
    std::vector<float> row_v;
    if (snake) {
        // c is half the length of the straight middle, what remains after a rounded end of radius
        // w / 2 on each side. It is 0 when the snake is no longer than it is wide.
        const double rho = w / 2, c = std::max(0.0, d / 2 - rho);
        for (int r = 0; r <= 24; ++r) {
            const double t = r / 24.0;
            const double z = -d / 2 + d * t;
            const double e = std::max(0.0, std::abs(z) - c);
            const double q = e / std::max(rho, 0.01);
            // q grows from 0 where the rounded end begins to 1 at the tip. For w = 1 and d = 5 the
            // end begins at z = 2 and the tip is at 2.5; there the 0.0004 floor leaves a ring of
            // 2% radius, since a single point would give no usable normals.
            const double f = std::sqrt(std::max(0.0004, 1 - q * q));
            std::vector<QVector3D> row;
            for (int k = 0; k < 32; ++k) {
                const double a = 2 * PI * k / 32.0;
                row.emplace_back(float(rho * f * std::cos(a)), float(h / 2 + h / 2 * f * std::sin(a)),
                                 float(z));
            }
            rows.push_back(std::move(row));
            row_v.push_back(float(t));
        }
    } else {
        const auto plan = outline(w, d, type);
        for (int r = 0; r < 13; ++r) {
            const double y = ROW_Y[r];
            double f = ROW_S[r];
            // Narrows linearly to 65% at the top. Capping the index at 6 skips the closing part of
            // ROW_S, so the upper edge is not pulled in as well.
            if (type == "temple") f = (1 - 0.35 * y) * ROW_S[std::min(r, 6)];
            // The 0.008 floor keeps a tiny ring at the apex, so its points stay distinct and
            // normals can be computed.
            if (type == "dorito") f = std::max(0.008, (1 - y) * (0.95 + 0.05 * std::sin(PI * y)));
            std::vector<QVector3D> row;
            for (const auto& p : plan) {
                const double px = p.x(), pz = p.y();
                double vx, vy = h * y, vz;
                if (type == "wing") {
                    // Draws points toward x = -w / 2 as y rises, leaving 3% of the width at the
                    // top, so one side stays nearly upright while the other slopes.
                    vx = -w / 2 + (px * f + w / 2) * (1 - 0.97 * y);
                    vz = pz * f;
                } else {
                    // Is 1 where x and z are equal in size and 0 on both axes, so the diagonals
                    // are drawn in by up to 1.8% around mid-height, and by nothing at floor and
                    // top.
                    const double pinch = std::pow(std::abs(std::sin(2 * std::atan2(pz, px))), 4);
                    const double pressure = 1 - 0.018 * std::sin(PI * y) * pinch;
                    vx = px * f * pressure;
                    vz = pz * f * pressure;
                }
                if (type == "temple") {
                    const double ux = std::abs(px) / (w / 2), uz = std::abs(pz) / (d / 2);
                    // Sinks the top toward its corners and leaves the middle of each side level.
                    // The eighth power confines this to the upper rows: at y = 0.45 the factor is
                    // only about 0.0017.
                    vy -=
                        0.018 * h * std::pow(y, 8) * std::max(0.0, 1 - ux * ux) * std::max(0.0, 1 - uz * uz);
                }
                row.emplace_back(float(vx), float(vy), float(vz));
            }
            rows.push_back(std::move(row));
            row_v.push_back(float(y));
        }
    }

    const int nr = int(rows.size());
    const int count = int(rows[0].size());
    // Orientation of the outline decides which way the cross product points.
    double area = 0;
    // The plans do not share one direction: in (x, z) the triangle runs clockwise and the others
    // counter-clockwise, so it is measured on the middle row.
    for (int k = 0; k < count; ++k) {
        const QVector3D& a = rows[std::size_t(nr / 2)][std::size_t(k)];
        const QVector3D& b = rows[std::size_t(nr / 2)][std::size_t((k + 1) % count)];
        area += snake ? (a.x() * b.y() - b.x() * a.y()) : (a.x() * b.z() - b.x() * a.z());
    }
    // For the loft (x, z) counter-clockwise means the cross product already points out; the
    // tube's rows run the other way round, so its product is negated.
    const float sign = snake ? (area > 0 ? -1.f : 1.f) : (area > 0 ? 1.f : -1.f);

    std::vector<std::vector<QVector3D>> normals(static_cast<std::size_t>(nr));
    for (auto& row : normals)
        row.resize(std::size_t(count));
    for (int r = 0; r < nr; ++r)
        for (int k = 0; k < count; ++k) {
            const QVector3D along = rows[std::size_t(r)][std::size_t((k + 1) % count)] -
                                    rows[std::size_t(r)][std::size_t((k + count - 1) % count)];
            // The point index wraps round the row, but the row index is clamped, so the first and
            // last rows use a one-sided difference.
            const QVector3D vertical = rows[std::size_t(std::min(r + 1, nr - 1))][std::size_t(k)] -
                                       rows[std::size_t(std::max(r - 1, 0))][std::size_t(k)];
            QVector3D n = QVector3D::crossProduct(vertical, along).normalized() * sign;
            if (!snake && row_v[std::size_t(r)] > 0.978f) {
                // Only the rows at 0.995 and 1.0 get here. The first turns 77% of the way to
                // straight up and the last entirely, so the wall meets the top cap with the same
                // normal.
                const float t = std::clamp((row_v[std::size_t(r)] - 0.978f) / 0.022f, 0.0f, 1.0f);
                n = (n * (1 - t) + QVector3D(0, 1, 0) * t).normalized();
            }
            normals[std::size_t(r)][std::size_t(k)] = n;
        }

    MeshData m;
    for (int r = 0; r + 1 < nr; ++r)
        for (int k = 0; k < count; ++k) {
            const int k2 = (k + 1) % count;
            // The closing column reuses point 0 but with u = 1, so the texture does not run
            // backwards across it.
            const float u0 = float(k) / float(count), u1 = float(k + 1) / float(count);
            auto vtx = [&](int rr, int kk, float u) {
                return m.add_vertex(rows[std::size_t(rr)][std::size_t(kk)],
                                    normals[std::size_t(rr)][std::size_t(kk)],
                                    QVector2D(u, row_v[std::size_t(rr)]));
            };
            const auto a = vtx(r, k, u0), b = vtx(r, k2, u1), c = vtx(r + 1, k, u0), e = vtx(r + 1, k2, u1);
            // Wind the quad so its front faces the outward normal.
            const QVector3D fn =
                QVector3D::crossProduct(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
            const QVector3D avg = m.normals[a] + m.normals[b] + m.normals[c] + m.normals[e];
            if (QVector3D::dotProduct(fn, avg) >= 0) {
                m.add_triangle(a, b, c);
                m.add_triangle(b, e, c);
            } else {
                m.add_triangle(a, c, b);
                m.add_triangle(b, c, e);
            }
        }
    const bool lowered = type == "box" || type == "temple" || type == "cross";
    for (int cap = 0; cap < 2; ++cap) {
        const int r = cap == 0 ? 0 : nr - 1;
        const auto& row = rows[std::size_t(r)];
        QVector3D centre;
        for (const auto& p : row)
            centre += p;
        centre /= float(count);
        // Puts the middle of the top below its rim, by 0.03 for h = 1.2, making a shallow dish;
        // the cap normals still point straight up.
        if (cap == 1 && lowered) centre.setY(centre.y() - float(0.025 * h));
        QVector3D n = snake ? QVector3D(0, 0, cap == 0 ? -1.f : 1.f) : QVector3D(0, cap == 0 ? -1.f : 1.f, 0);
        const float v = row_v[std::size_t(r)];
        const auto ci = m.add_vertex(centre, n, QVector2D(0.5f, v));
        std::vector<std::uint32_t> rim;
        for (int k = 0; k <= count; ++k)
            rim.push_back(
                m.add_vertex(row[std::size_t(k % count)], n, QVector2D(float(k) / float(count), v)));
        for (int k = 0; k < count; ++k) {
            const QVector3D fn = QVector3D::crossProduct(m.positions[rim[std::size_t(k)]] - centre,
                                                         m.positions[rim[std::size_t(k + 1)]] - centre);
            if (QVector3D::dotProduct(fn, n) >= 0)
                m.add_triangle(ci, rim[std::size_t(k)], rim[std::size_t(k + 1)]);
            else
                m.add_triangle(ci, rim[std::size_t(k + 1)], rim[std::size_t(k)]);
        }
    }
    // The walls add four new vertices per quad, 2304 for 13 rows of 48 points, so duplicates are
    // merged once everything is in.
    m.merge_identical();
    return m;
}

std::shared_ptr<render::Mesh> Inflatables::create_mesh(double w, double d, double h,
                                                       const std::string& type) {
    const Key key{type, w, d, h};
    auto it = meshes_.find(key);
    if (it != meshes_.end()) return it->second;
    // A miss in this instance's map can still find the mesh in the process-wide cache. The lambda
    // holds the parameters by reference, so it has to run before this call returns.
    auto mesh = render::Mesh::cached(key_text(type, w, d, h), [&] { return mesh_data(w, d, h, type); });
    meshes_.emplace(key, mesh);
    return mesh;
}

std::shared_ptr<render::Material> Inflatables::material(const std::string& type, double height,
                                                        double length) {
    const Key key{type, height, length, 0.0};
    auto it = materials_.find(key);
    if (it != materials_.end()) return it->second;
    const TypeSettings s = settings(type, length);
    auto m = std::make_shared<render::Material>();
    m->shader = pvc_shader();
    m->double_sided = true;
    m->specular = 0.42f;
    m->metallic = 0.0f;
    m->clearcoat = 0.24f;
    m->clearcoat_roughness = 0.32f;
    m->ao_light_affect = 0.25f;
    m->set("obstacle_height", float(height));
    m->set("red", render::srgb_to_linear(render::parse_color(RED).toVector3D()));
    m->set("blue", render::srgb_to_linear(render::parse_color(BLUE).toVector3D()));
    m->set("cap_start", s.cap_start);
    m->set("seam_repeat", float(s.seam_repeat));
    m->set("tube", float(s.tube));
    m->set("obstacle_width", 1.0f);
    m->set("obstacle_depth", 1.0f);
    m->set("angular_panel", 0.0f);
    materials_.emplace(key, m);
    return m;
}

std::shared_ptr<render::Material> Inflatables::sized_material(const std::string& type, double w, double d,
                                                              double h) {
    const Key key{type, w, d, h};
    auto it = sized_.find(key);
    if (it != sized_.end()) return it->second;
    // The base is shared by every width of the same type, height and depth, so it is copied before
    // the size is set. Mind the argument order: material takes height first.
    auto m = material(type, h, d)->copy();
    m->set("obstacle_width", float(w));
    m->set("obstacle_depth", float(d));
    m->set("angular_panel", float(settings(type, d).angular_panel));
    sized_.emplace(key, m);
    return m;
}

render::Node* Inflatables::build(render::Node* parent, const nlohmann::json& obstacle) {
    auto num = [&](const char* k) {
        // A missing or non-numeric size becomes 1. The contains test must come first, as a const
        // json object may not be indexed with an absent key.
        return obstacle.contains(k) && obstacle[k].is_number() ? obstacle[k].get<double>() : 1.0;
    };
    const double w = num("w"), d = num("d"), h = num("h");
    const std::string type = obstacle.contains("type") && obstacle["type"].is_string()
                                 ? obstacle["type"].get<std::string>()
                                 : "box";
    auto* node = parent->add_new<render::Node>("inflatable");
    node->mesh = create_mesh(w, d, h, type);
    node->material = sized_material(type, w, d, h);
    return node;
}

} // namespace velkora

namespace velkora {
std::shared_ptr<render::Shader> Inflatables::pvc_shader() {
    return shader_texts::pvc();
}
} // namespace velkora
