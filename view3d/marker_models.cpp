/*
 * Builds the marker and loader of a figure out of lofted hulls, tubes and ellipsoids hung under a
 * holder node. The id picks a table of cross sections for the hull and, for some markers, extra
 * trim; the fixed pieces that follow are shared by the models, a few with sizes adjusted by id.
 * Positions are written relative to the marker's centre line: o() adds CENTRE_X to single points,
 * while a hull is shifted as a whole through its node position. The materials come in from the
 * caller, so the same shapes serve any colouring.
 */
#include "view3d/marker_models.h"

#include <cmath>

#include "view3d/equipment_models.h"

namespace velkora {

using render::Node;
using Sections = std::vector<GearPieces::Section>;

namespace {

// A point given relative to the marker's centre line.
QVector3D o(double x, double y, double z) {
    return QVector3D(float(MarkerModels::CENTRE_X + x), float(y), float(z));
}

void tube(Node* h, QVector3D a, QVector3D b, double r, const GearPieces::Mat& m, const char* tag,
          double r2 = -1) {
    GearPieces::tube(h, a, b, r, m, tag, r2);
}

} // namespace

// The tables are built on the first call and live as long as the program, so the returned
// reference may be kept. In each table the first number rises from section to section; keep that
// order when adding one.
const Sections& MarkerModels::body(const std::string& id, bool* angular) {
    static const Sections vector = {{0.229, 1.554, 0.005, 0.01},
                                    {0.25, 1.554, 0.026, 0.035},
                                    {0.35, 1.554, 0.028, 0.037},
                                    {0.46, 1.554, 0.024, 0.03},
                                    {0.51, 1.552, 0.012, 0.018}};
    static const Sections arc = {{0.232, 1.552, 0.006, 0.014}, {0.26, 1.565, 0.025, 0.035},
                                 {0.32, 1.58, 0.028, 0.03},    {0.39, 1.578, 0.025, 0.026},
                                 {0.46, 1.556, 0.018, 0.023},  {0.51, 1.552, 0.011, 0.017}};
    static const Sections edge = {{0.23, 1.558, 0.008, 0.02},  {0.245, 1.558, 0.03, 0.04},
                                  {0.39, 1.558, 0.03, 0.04},   {0.43, 1.548, 0.023, 0.03},
                                  {0.49, 1.548, 0.023, 0.026}, {0.51, 1.548, 0.011, 0.018}};
    static const Sections pulse = {{0.228, 1.554, 0.01, 0.018}, {0.25, 1.554, 0.035, 0.038},
                                   {0.31, 1.554, 0.029, 0.029}, {0.39, 1.561, 0.029, 0.029},
                                   {0.47, 1.554, 0.023, 0.024}, {0.52, 1.552, 0.014, 0.017}};
    static const Sections apex = {{0.23, 1.568, 0.015, 0.022},
                                  {0.25, 1.568, 0.025, 0.03},
                                  {0.44, 1.568, 0.025, 0.03},
                                  {0.5, 1.554, 0.017, 0.02},
                                  {0.52, 1.552, 0.013, 0.017}};
    static const Sections scout = {{0.23, 1.551, 0.013, 0.022},
                                   {0.26, 1.551, 0.034, 0.039},
                                   {0.35, 1.551, 0.034, 0.039},
                                   {0.42, 1.55, 0.024, 0.028},
                                   {0.5, 1.551, 0.012, 0.017}};
    const bool square = id == "edge" || id == "scout";
    // Written for every id when the pointer is given, so an unknown id, which falls back to
    // "vector", reports false.
    if (angular) *angular = square;
    if (id == "arc") return arc;
    if (id == "edge") return edge;
    if (id == "pulse") return pulse;
    if (id == "apex") return apex;
    if (id == "scout") return scout;
    return vector;
}

// Same scheme as body(), but without an angular variant: loader() lofts its hull with the flag
// off.
const Sections& MarkerModels::shell(const std::string& id) {
    static const Sections flow = {{0.245, 1.666, 0.004, 0.005}, {0.27, 1.675, 0.052, 0.042},
                                  {0.33, 1.68, 0.081, 0.057},   {0.42, 1.68, 0.081, 0.052},
                                  {0.51, 1.674, 0.054, 0.035},  {0.55, 1.666, 0.005, 0.004}};
    static const Sections compact = {{0.265, 1.661, 0.004, 0.005}, {0.29, 1.666, 0.06, 0.04},
                                     {0.35, 1.672, 0.075, 0.048},  {0.41, 1.67, 0.073, 0.046},
                                     {0.47, 1.661, 0.046, 0.03},   {0.49, 1.655, 0.004, 0.004}};
    static const Sections stream = {{0.23, 1.667, 0.004, 0.004}, {0.27, 1.681, 0.051, 0.046},
                                    {0.34, 1.687, 0.073, 0.058}, {0.44, 1.675, 0.069, 0.041},
                                    {0.54, 1.657, 0.04, 0.028},  {0.58, 1.648, 0.003, 0.003}};
    if (id == "compact") return compact;
    if (id == "stream") return stream;
    return flow;
}

void MarkerModels::marker(Node* holder, const std::string& id, const GearMaterials& m) {
    bool angular = false;
    const Sections& sections = body(id, &angular);
    Node* hull = GearPieces::hull(holder, sections, m.marker_paint, "marker_body", angular);
    // The sections hold no sideways offset, so the hull is moved to the centre line here. Without
    // this it would stand 0.14 to the side of the tubes and ellipsoids placed through o().
    hull->position = o(0, 0, 0);

    // Trim for single models. "vector" and unknown ids match no branch and get only the shared
    // pieces below.
    if (id == "apex") {
        tube(holder, o(0, 1.522, 0.24), o(0, 1.522, 0.425), 0.02, m.marker_paint, "poppet_lower_tube");
        for (int s : {-1, 1})
            tube(holder, o(0.026 * s, 1.516, 0.255), o(0.026 * s, 1.54, 0.445), 0.005, m.chrome,
                 "poppet_link");
    } else if (id == "pulse") {
        for (double z : {0.285, 0.31, 0.335, 0.36, 0.385})
            tube(holder, o(-0.029, 1.576, z), o(0.029, 1.576, z), 0.0035, m.chrome, "pulse_milling");
    } else if (id == "scout") {
        for (int s : {-1, 1})
            GearPieces::ellipsoid(holder, o(0.034 * s, 1.55, 0.3), QVector3D(0.003f, 0.025f, 0.045f),
                                  m.marker_paint, "compact_eye_plate");
    } else if (id == "arc") {
        for (int s : {-1, 1}) {
            tube(holder, o(0.029 * s, 1.55, 0.28), o(0.029 * s, 1.579, 0.345), 0.006, m.marker_paint,
                 "swept_frame");
            // Starts at the point where the tube before it ends, (0.029 * s, 1.579, 0.345), so the
            // two read as one bent frame. Move both ends together.
            tube(holder, o(0.029 * s, 1.579, 0.345), o(0.026 * s, 1.548, 0.43), 0.006, m.marker_paint,
                 "swept_frame");
        }
    } else if (id == "edge") {
        for (int s : {-1, 1})
            tube(holder, o(0.031 * s, 1.587, 0.255), o(0.031 * s, 1.587, 0.385), 0.004, m.chrome,
                 "angular_rail");
    }

    // The arc body rides higher here, its section height near z 0.37 being about 1.579 against
    // 1.554 for "vector". Its collar therefore runs up to 1.558, as one ending at 1.529 would stop
    // short of the body.
    tube(holder, o(0, 1.51, 0.369), o(0, id == "arc" ? 1.558 : 1.529, 0.37), 0.019, m.marker_paint,
         "front_grip_collar");
    tube(holder, o(0, 1.41, 0.272), o(0, 1.422, 0.274), 0.023, m.marker_paint, "air_system_frame");
    // On "edge" the far end lies 0.01 further along z, which slants the cuts: the first runs from
    // z 0.275 to 0.285. On the others they go straight across.
    for (double z : {0.275, 0.3, 0.325})
        tube(holder, o(-0.022, 1.578, z), o(0.022, 1.578, id == "edge" ? z + 0.01 : z), 0.0025, m.chrome,
             "milling");
    tube(holder, o(0, 1.552, 0.5), o(0, 1.552, 0.825), 0.0115, m.barrel_finish, "barrel", 0.015);
    // Starts at z 0.822, before the barrel ends at 0.825, so no gap can show between the two.
    tube(holder, o(0, 1.552, 0.822), o(0, 1.552, 0.835), 0.013, m.chrome, "muzzle");
    tube(holder, o(0, 1.407, 0.272), o(0, 1.529, 0.25), 0.019, m.rubber, "rear_grip", 0.022);
    // The grip's ends and radius are EquipmentModels constants, passed on without o(). This call
    // adds no centre line offset to them.
    tube(holder, EquipmentModels::FRONT_GRIP_BOTTOM, EquipmentModels::FRONT_GRIP_TOP,
         EquipmentModels::FRONT_GRIP_RADIUS, m.rubber, "front_grip");
    tube(holder, o(0, 1.49, 0.282), o(0, 1.451, 0.326), 0.004, m.chrome, "trigger");
    tube(holder, o(0, 1.411, 0.273), o(0, 1.434, 0.338), 0.004, m.marker_paint, "trigger_guard");
    // Takes up the first guard tube at (0, 1.434, 0.338), closing the guard in front of the
    // trigger.
    tube(holder, o(0, 1.434, 0.338), o(0, 1.511, 0.335), 0.004, m.marker_paint, "trigger_guard");
    GearPieces::ellipsoid(holder, o(0, 1.405, 0.121), QVector3D(0.067f, 0.067f, 0.118f), m.dark, "air_tank");
    tube(holder, o(0, 1.405, 0.216), o(0, 1.405, 0.265), 0.017, m.chrome, "tank_regulator");
}

void MarkerModels::loader(Node* holder, const std::string& id, const GearMaterials& m) {
    Node* hull = GearPieces::hull(holder, shell(id), m.loader_tint, "loader_shell", false);
    hull->position = o(0, 0, 0);
    tube(holder, o(0, 1.582, 0.346), o(0, 1.647, 0.346), 0.015, m.dark, "feedneck");
    // The compact shell spans only 0.265 to 0.49 along its sections, against 0.245 to 0.55 for
    // "flow", so its seam is shorter: 0.089 instead of 0.125.
    GearPieces::ellipsoid(holder, o(0, 1.662, 0.375),
                          QVector3D(0.073f, 0.01f, id == "compact" ? 0.089f : 0.125f), m.dark, "loader_seam");
    tube(holder, o(0, 1.715, 0.303), o(0, 1.723, 0.303), 0.029, m.dark, "speedfeed");
    // Six fingers, 60 degrees apart, point inwards from radius 0.023 to 0.006, which leaves the
    // middle open. For k = 1 the outer end lies at x 0.0115 from the centre line and z 0.303 +
    // 0.0199 = 0.3229. They sit just above the speedfeed's top at 1.723.
    for (int k = 0; k < 6; ++k) {
        const double b = 2 * M_PI * k / 6;
        tube(holder, o(0.023 * std::cos(b), 1.726, 0.303 + 0.023 * std::sin(b)),
             o(0.006 * std::cos(b), 1.724, 0.303 + 0.006 * std::sin(b)), 0.003, m.rubber, "speedfeed_finger");
    }
    // The sides mirror each other through s; the trim lies 0.003 further out than the window's
    // centre.
    for (int s : {-1, 1}) {
        GearPieces::ellipsoid(holder, o(0.075 * s, 1.681, 0.359), QVector3D(0.003f, 0.016f, 0.039f), m.dark,
                              "loader_window");
        tube(holder, o(0.078 * s, 1.675, 0.345), o(0.078 * s, 1.679, 0.365), 0.0025, m.chrome, "loader_trim");
    }
}

} // namespace velkora
