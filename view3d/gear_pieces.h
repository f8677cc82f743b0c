#pragma once
// The piece kit every gear model is built from (spheres, tubes, lofted hulls, grid surfaces, all
// cached by their parameters), the generic lens surface and the six generic masks built on it, the
// fitted cap with its headband, and the retention strap every mask wears. Positions are in the gear
// frame: the body model's own space at rest, metres, y up, facing +z.
#include <memory>
#include <string>
#include <vector>

#include <QVector3D>

#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/node.h"

namespace velkora {

// The gear materials of one outfit build.
struct GearMaterials {
    using Ptr = std::shared_ptr<render::Material>;
    Ptr dark, rubber, chrome, foam, lens_glass, cap_fabric, band_fabric, shell_paint, inlay_paint, trim_paint,
        liner, marker_paint, barrel_finish, loader_tint;
};

class GearPieces {
public:
    using Mat = std::shared_ptr<render::Material>;
    // One lofted section: z, centre height, half-width, half-height.
    struct Section {
        double z, y, half_width, half_height;
    };

    // While one lives, the kit builds the light version of every piece, drawn while a figure stands
    // small on screen and in the shadow pass: coarser spheres, tubes, rings and grids, and no parts
    // a few pixels could not show (eye seal, trim, liner, vents).
    class Light {
    public:
        Light();
        ~Light();
        Light(const Light&) = delete;
        Light& operator=(const Light&) = delete;

    private:
        bool previous_;
    };
    static bool light();

    // The kit. Each adds one piece (a mesh node named by `tag`) under `parent`.
    static render::Node* node(render::Node* parent, std::shared_ptr<render::Mesh> mesh, const QVector3D& at,
                              const Mat& mat, const std::string& tag);
    static render::Node* ellipsoid(render::Node* parent, const QVector3D& at, const QVector3D& scale,
                                   const Mat& mat, const std::string& tag);
    // Radius r at b and r2 at a (r2 < 0: r); null, and nothing added, for a zero length.
    static render::Node* tube(render::Node* parent, const QVector3D& a, const QVector3D& b, double r,
                              const Mat& mat, const std::string& tag, double r2 = -1);
    static render::Node* hull(render::Node* parent, const std::vector<Section>& sections, const Mat& mat,
                              const std::string& tag, bool angular);
    static void quad(render::MeshData& d, const QVector3D& a, const QVector3D& b, const QVector3D& c,
                     const QVector3D& e);
    // Normals averaged over the triangles around each position, then shared vertices merged.
    static void smooth(render::MeshData& d);
    static std::shared_ptr<render::Mesh> hull_mesh(const std::vector<Section>& sections, bool angular);

    // Generic lens surface and the surfaces built on it.
    static QVector3D lens_point(double width, double height, double z0, double u, double v);
    static QVector3D seal_back(double width, double height, double u, double v);
    static std::shared_ptr<render::Mesh> visor(double width, double height, double z0);
    static std::shared_ptr<render::Mesh> lower_mask(double width, bool vented, const std::string& id);
    static render::MeshData lower_mask_data(double width, bool vented, const std::string& id);
    static bool vent_open(const std::string& id, int column, int row);
    static void eye_seal(render::Node* parent, double width, double height, const Mat& foam,
                         const Mat& frame);
    static void moulded_trim(render::Node* parent, double width, const Mat& paint);
    static void retention_strap(render::Node* parent, double width, const Mat& mat);
    static void fitted_headwear(render::Node* parent, const Mat& cap, const Mat& band);
    static render::MeshData cap_data(int around = 48, int up = 12);
    static render::MeshData tail_data(int side, int segments = 12);

    // Half-width of a generic mask's lens ("contour" for any unknown id).
    static double mask_width(const std::string& id);
    static void generic_mask(render::Node* holder, const std::string& id, const GearMaterials& m);
};

} // namespace velkora
