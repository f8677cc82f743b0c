// Stance clearance: contact spheres of the posed body pushed off the nearby bunkers.
#include "view3d/stance_clearance.h"

#include <algorithm>
#include <cmath>

#include "view3d/figure_root.h"

namespace velkora {

// The order is part of the data: LINKS refers to these rows by index, and `clearance_bones` is
// filled in parallel, so inserting a row shifts both.
const std::array<StanceClearance::Contact, AthleteActor::CLEARANCE_CONTACTS> StanceClearance::CONTACTS = {{
    {"Head", 0.12},
    {"spine_01", 0.15},
    {"spine_02", 0.16},
    {"pelvis", 0.15},
    {"upperarm_l", 0.085},
    {"upperarm_r", 0.085},
    {"lowerarm_l", 0.09},
    {"lowerarm_r", 0.09},
    {"hand_l", 0.075},
    {"hand_r", 0.075},
    {"index_04_leaf_l", 0.035},
    {"index_04_leaf_r", 0.035},
    {"middle_04_leaf_l", 0.035},
    {"middle_04_leaf_r", 0.035},
    {"thumb_03_l", 0.035},
    {"thumb_03_r", 0.035},
    {"thigh_l", 0.11},
    {"thigh_r", 0.11},
    {"calf_l", 0.085},
    {"calf_r", 0.085},
    {"foot_l", 0.075},
    {"foot_r", 0.075},
    {"ball_l", 0.075},
    {"ball_r", 0.075},
}};

// pelvis–spine_01, spine_01–spine_02, upper–lower arms, thigh–calf, calf–foot.
const std::array<StanceClearance::Link, 8> StanceClearance::LINKS = {{
    {3, 1},
    {1, 2},
    {4, 6},
    {5, 7},
    {16, 18},
    {17, 19},
    {18, 20},
    {19, 21},
}};

// The points are given in the skeleton's rest pose; `samples` carries them along with the head.
const std::array<QVector3D, 2> StanceClearance::HEAD_PROPS = {{{0, 1.7f, 0.105f}, {0, 1.75f, 0.08f}}};

namespace {

// CLEARANCE is the gap left after a push. SKIN widens the contact tests a little, so that touching
// spheres count.
constexpr double CLEARANCE = 0.025;
constexpr double SKIN = 0.015;

Vec2 turn_back(Vec2 v, const Obstacle& o) {
    return {v.x * o.cos_a - v.y * o.sin_a, v.x * o.sin_a + v.y * o.cos_a};
}

Vec2 to_local(Vec2 p, const Obstacle& o) {
    return o.local(p);
}

double sign(double v) {
    return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0);
}

// Skips a sphere that is wholly above the obstacle or below the floor. With a height of 1 and a
// radius of 0.1, it is skipped from a centre height of 1.115 upwards.
bool ignored(const StanceClearance::Sphere& s, const Obstacle& o) {
    return s.y - s.r >= o.h + SKIN || s.y + s.r < SKIN;
}

// The basis (no translation) of a transform.
QMatrix4x4 basis(QMatrix4x4 m) {
    m.setColumn(3, QVector4D(0, 0, 0, 1));
    return m;
}

// Treats the obstacle as a capsule: a core segment of half length `s` along local y, with radius w
// / 2. One direction, taken from the figure's origin, serves all spheres, so the body slides as a
// whole; the sphere needing the longest push decides the distance.
double snake_push(Vec2 origin, Vec2 shift, const StanceClearance::Spheres& spheres, const Obstacle& o,
                  Vec2& n) {
    const double s = std::max(0.0, (o.d - o.w) / 2);
    const Vec2 local = to_local(origin, o);
    n = local - Vec2{0, std::clamp(local.y, -s, s)};
    // Within about 0.32 of the core the direction is too unsteady to use, so the push goes
    // straight sideways.
    if (n.length_squared() < 0.1)
        n = local.x >= 0 ? Vec2{1, 0} : Vec2{-1, 0};
    else
        n = n.normalized();
    double push = 0;
    for (const auto& sp : spheres) {
        if (ignored(sp, o)) continue;
        const Vec2 q = to_local(origin + shift + Vec2{sp.x, sp.z}, o);
        const double R = o.w / 2 + sp.r + CLEARANCE;
        const Vec2 c{0, std::clamp(q.y, -s, s)};
        if ((q - c).length_squared() >= R * R) continue;
        // A sideways push has a closed form. With R = 0.6, dy = 0 and the sphere 0.4 out along n,
        // the push is 0.2.
        if (std::fabs(n.y) < 0.0001) {
            const double dy = q.y - c.y;
            push = std::max(push, std::sqrt(std::max(0.0, R * R - dy * dy)) - q.x * n.x);
        } else {
            // Other directions are solved by bisection. 2R + 2s is the longest extent of the
            // enlarged capsule, so that far along n is outside. Ten halvings narrow 3.2 to about
            // 0.003, and taking `hi` errs on the outer side.
            double lo = 0, hi = 2 * R + 2 * s;
            for (int i = 0; i < 10; ++i) {
                const double mid = (lo + hi) / 2;
                const Vec2 m = q + n * mid;
                const Vec2 cm{0, std::clamp(m.y, -s, s)};
                if ((m - cm).length_squared() < R * R)
                    lo = mid;
                else
                    hi = mid;
            }
            push = std::max(push, hi);
        }
    }
    return push;
}

// Works on a triangle with its base at local y = d / 2 and its tip at -d / 2. Each face is a unit
// normal with its distance from the centre. The figure leaves through the face its origin lies
// farthest beyond, or is least deep behind.
double dorito_push(Vec2 origin, Vec2 shift, const StanceClearance::Spheres& spheres, const Obstacle& o,
                   Vec2& normal) {
    const double w = o.w, d = o.d;
    const double slant_len = std::sqrt(d * d + w * w / 4);
    const Vec2 normals[3] = {{0, 1}, Vec2{d, -w / 2} / slant_len, Vec2{-d, -w / 2} / slant_len};
    const double offsets[3] = {d / 2, (w * d / 4) / slant_len, (w * d / 4) / slant_len};
    const Vec2 local = to_local(origin, o);
    int face = 0;
    for (int i = 1; i < 3; ++i)
        if (local.dot(normals[i]) - offsets[i] > local.dot(normals[face]) - offsets[face]) face = i;
    normal = normals[face];
    double push = 0;
    Obstacle section; // no id: building it allocates nothing
    section.type = o.type;
    section.x = o.x;
    section.y = o.y;
    section.angle = o.angle;
    section.h = o.h;
    for (const auto& sp : spheres) {
        if (ignored(sp, o)) continue;
        // The solid narrows linearly towards its top, so each sphere is tested against the section
        // at its lowest point, the widest one it touches. At height 2, a sphere bottom at 0.5
        // gives a taper of 0.75.
        const double taper = 1 - std::clamp((sp.y - sp.r) / o.h, 0.0, 1.0);
        section.w = w * taper;
        section.d = d * taper;
        if (section.w < 0.001 || section.d < 0.001) continue;
        section.refresh();
        const Vec2 g = origin + shift + Vec2{sp.x, sp.z};
        if (!Geo::ground_inside(g, section, sp.r + SKIN)) continue;
        const Vec2 q = to_local(g, o);
        // Width and depth shrink together, so the face distance scales by the same taper. A
        // distance of 0.5, taper 0.8, radius 0.1 and position 0.3 along the normal give 0.4 + 0.1
        // + 0.025 - 0.3 = 0.225.
        push = std::max(push, offsets[face] * taper + sp.r + CLEARANCE - q.dot(normal));
    }
    return push;
}

// Pushes off one side of the box; the depth counts only the spheres over the footprint, so a
// hand reaching past a corner does not move the whole figure.
double box_push(Vec2 origin, Vec2 shift, const StanceClearance::Spheres& spheres, const Obstacle& o,
                Vec2& normal) {
    const Vec2 local = to_local(origin, o);
    const double hx = o.w / 2, hy = o.d / 2;
    // Picks the axis on which the origin lies farther past the box's half extent. An origin
    // exactly on that axis's midline has no side, and the push is then 0.
    if (std::fabs(local.x) - hx > std::fabs(local.y) - hy)
        normal = {sign(local.x), 0};
    else
        normal = {0, sign(local.y)};
    if (normal.x == 0 && normal.y == 0) return 0;
    const double edge = normal.x != 0 ? hx : hy;
    bool hit = false;
    double depth = 0;
    for (const auto& sp : spheres) {
        if (ignored(sp, o)) continue;
        const Vec2 g = origin + shift + Vec2{sp.x, sp.z};
        if (!Geo::ground_inside(g, o, sp.r + SKIN)) continue;
        const double v = to_local(g, o).dot(normal) - sp.r - edge;
        // `v` is the gap between sphere and side, negative when it is sunk in. Gaps under 0.02
        // trigger a push that restores 0.025, so a sphere just cleared does not trigger again: v =
        // -0.05 gives 0.075.
        if (v < 0.02 && (!hit || v < depth)) {
            depth = v;
            hit = true;
        }
    }
    return hit ? CLEARANCE - depth : 0;
}

} // namespace

void StanceClearance::prepare(AthleteActor& a, render::Skeleton* skeleton) {
    a.clearance_skeleton = skeleton;
    for (std::size_t i = 0; i < CONTACTS.size(); ++i)
        a.clearance_bones[i] = skeleton ? skeleton->find_bone(CONTACTS[i].bone) : -1;
    a.clearance_head = skeleton ? skeleton->find_bone("Head") : -1;
    if (a.clearance_head >= 0) a.clearance_head_inverse = skeleton->bone_global_rest_inverse(a.clearance_head);
    a.cover_shift = {0, 0};
    // A negative reach marks the nearby list as stale, so the next `fit` that gets past its early
    // return rebuilds it.
    a.clearance_cache_reach = -1;
    a.clearance_nearby_count = 0;
}

StanceClearance::Spheres StanceClearance::samples(const AthleteActor& a) {
    Spheres out;
    const render::Skeleton* sk = a.clearance_skeleton;
    if (!sk || !a.root) return out;
    const QMatrix4x4 to_root = a.root->global_transform().inverted() * sk->global_transform();
    const QMatrix4x4 own = basis(a.root->transform());
    // Takes skeleton points into the root's frame and then applies only the root's turn and scale,
    // so spheres come out relative to the figure's position. `solve` adds that position itself.
    const QMatrix4x4 carry = own * to_root;
    const double ax = double(own.column(0).toVector3D().length());
    const double az = double(own.column(2).toVector3D().length());
    // The larger horizontal scale is used, so under uneven scaling the spheres come out too big
    // rather than too small.
    const double factor = double(a.body ? a.body->scale.x() : 1.0f) * std::max(ax, az);
    auto sphere = [&](const QVector3D& p, double r) {
        const QVector3D q = carry.map(p);
        return Sphere{double(q.x()), double(q.y()), double(q.z()), r * factor};
    };
    // Maps a contact row to its sphere. Missing bones add no sphere, so the two indices can
    // differ, and a link with a missing end is dropped.
    std::array<int, AthleteActor::CLEARANCE_CONTACTS> at{};
    at.fill(-1);
    for (std::size_t i = 0; i < CONTACTS.size(); ++i) {
        const int b = a.clearance_bones[i];
        if (!sk->valid(b)) continue;
        at[i] = out.count;
        out.add(sphere(sk->bone_global_origin(b), CONTACTS[i].radius));
    }
    for (const Link& l : LINKS) {
        const int i = at[std::size_t(l.a)], j = at[std::size_t(l.b)];
        if (i < 0 || j < 0) continue;
        const Sphere& p = out.items[std::size_t(i)];
        const Sphere& q = out.items[std::size_t(j)];
        out.add({(p.x + q.x) / 2, (p.y + q.y) / 2, (p.z + q.z) / 2, (p.r + q.r) / 2});
    }
    if (sk->valid(a.clearance_head)) {
        // Undoing the head's rest transform before applying its pose moves a rest-pose point along
        // with the head.
        const QMatrix4x4 moved = sk->bone_global_pose(a.clearance_head) * a.clearance_head_inverse;
        for (const QVector3D& prop : HEAD_PROPS)
            out.add(sphere(moved.map(prop), PROP_RADIUS));
    }
    return out;
}

Vec2 StanceClearance::solve(Vec2 origin, const Spheres& spheres, const Obstacle* const* obstacles, int count) {
    Vec2 shift{0, 0};
    if (spheres.count == 0) return shift;
    // Leaving one bunker can press the figure into another, so the obstacles are gone through up
    // to three times, each push starting from the shift gathered so far. A pass without a push
    // ends the loop.
    for (int pass = 0; pass < 3; ++pass) {
        bool changed = false;
        for (int k = 0; k < count; ++k) {
            const Obstacle& o = *obstacles[k];
            if (!Geo::ground_inside(origin, o, 3.2)) continue;
            Vec2 normal;
            double push;
            if (o.kind == ShapeKind::Snake)
                push = snake_push(origin, shift, spheres, o, normal);
            else if (o.kind == ShapeKind::Dorito)
                push = dorito_push(origin, shift, spheres, o, normal);
            else
                push = box_push(origin, shift, spheres, o, normal);
            if (push > 0) {
                // The normal is in the obstacle's local frame and has to be turned back before it
                // is added.
                shift += turn_back(normal, o) * push;
                changed = true;
            }
        }
        if (!changed) break;
    }
    return shift;
}

Vec2 StanceClearance::solve(Vec2 origin, const Spheres& spheres, const std::vector<Obstacle>& obstacles) {
    std::array<const Obstacle*, AthleteActor::CLEARANCE_NEARBY> list{};
    int n = 0;
    for (const Obstacle& o : obstacles)
        if (n < int(list.size())) list[std::size_t(n++)] = &o;
    return solve(origin, spheres, list.data(), n);
}

void StanceClearance::fit(AthleteActor& a, const SimPlayer& p, const std::vector<Obstacle>& obstacles, double dt) {
    // Last frame's offset is taken off first, because `solve` starts from the player's true
    // position with no shift; the full new shift is written back at the end.
    render::Node* moved[] = {a.body, a.shadow, a.ring, a.selected, a.selection_veil, a.aura, a.power_ring};
    for (render::Node* n : moved)
        if (n) {
            n->position.setX(0);
            n->position.setZ(0);
        }
    // A dead, jumping or lifted figure gets no shift, and the nodes stay at the zero set above.
    if (!p.alive || p.jump_time > 0 || p.lift > 0.025) {
        a.cover_shift = {0, 0};
        return;
    }
    const double reach = (p.height < 0.4 * p.standing || p.dive > 0) ? 3.2 : 1.6;
    // The nearby list is rebuilt once the player has moved more than 0.25 (0.0625 squared); the
    // extra 0.35 of reach covers the movement until then. Comparing the obstacle count keeps the
    // stored indices within the vector.
    if (a.clearance_cache_reach < 0 || a.clearance_cache_reach != reach ||
        p.pos.distance_squared_to(a.clearance_cache_at) > 0.0625 ||
        a.clearance_obstacle_count != obstacles.size()) {
        a.clearance_nearby_count = 0;
        for (std::size_t i = 0; i < obstacles.size(); ++i)
            if (a.clearance_nearby_count < AthleteActor::CLEARANCE_NEARBY &&
                Geo::ground_inside(p.pos, obstacles[i], reach + 0.35))
                a.clearance_nearby[std::size_t(a.clearance_nearby_count++)] = int(i);
        a.clearance_cache_at = p.pos;
        a.clearance_cache_reach = reach;
        a.clearance_obstacle_count = obstacles.size();
    }
    std::array<const Obstacle*, AthleteActor::CLEARANCE_NEARBY> nearby{};
    for (int i = 0; i < a.clearance_nearby_count; ++i)
        nearby[std::size_t(i)] = &obstacles[std::size_t(a.clearance_nearby[std::size_t(i)])];
    const int count = a.clearance_nearby_count;

    Spheres spheres;
    // Posing the spheres is the costly part and is skipped with no bunker near; the empty set then
    // yields a zero shift.
    if (count > 0) {
        spheres = samples(a);
        ++sampled;
    }
    Vec2 wanted = solve(p.pos, spheres, nearby.data(), count);
    const Vec2 old = a.cover_shift;
    // A growing shift applies at once, since easing it would leave the body inside the bunker;
    // only a shrinking one is eased. With dt = 0.02 and speed 1 the step is 0.07, so a shift of
    // 0.3 heading for 0.1 becomes 0.23.
    if (dt > 0 && old.dot(wanted) >= 0 && old.length_squared() > wanted.length_squared()) {
        const double step = dt * std::max(2.5, p.speed + 2.5);
        const Vec2 gap = wanted - old;
        const double len = gap.length();
        const Vec2 eased = len <= step ? wanted : old + gap * (step / len);
        // The eased point was not itself solved for, so it is checked again and any remaining push
        // is added.
        wanted = eased + solve(p.pos + eased, spheres, nearby.data(), count);
    }
    a.cover_shift = wanted;
    // The nodes' positions are local to the root, so the shift is passed through the inverse of
    // the root's turn and scale.
    const QVector3D offset =
        basis(a.root ? a.root->transform() : QMatrix4x4()).inverted().map(QVector3D(float(wanted.x), 0, float(wanted.y)));
    for (render::Node* n : moved)
        if (n) {
            n->position.setX(offset.x());
            n->position.setZ(offset.z());
        }
}

} // namespace velkora
