// The outfit shaders on the GPU (run under xvfb with software GL): all four programs build, a
// purple garment texel takes the team colour, a skin texel keeps its texture, and the "split"
// print differs across the middle of the body.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>

#include "platform/render/camera.h"
#include "platform/render/mesh_surface.h"
#include "platform/render/offscreen_target.h"
#include "platform/render/render_view.h"
#include "view3d/outfit_paint.h"

using namespace velkora;

namespace {

// PURPLE has more red (138) than green (60), so undyed cloth cannot pass the check that green
// exceeds red by 60.
const QColor PURPLE(0x8a, 0x3c, 0xc8), SKIN(0xc8, 0x96, 0x7a);

// Two texels side by side: u 0.25 is the centre of the purple one and u 0.75 of the skin one, so
// sampling there does not blend them.
std::shared_ptr<render::Texture> garment() {
    QImage img(2, 1, QImage::Format_RGBA8888);
    img.setPixelColor(0, 0, PURPLE);
    img.setPixelColor(1, 0, SKIN);
    return std::make_shared<render::Texture>(img, false);
}

// A 1 × 1 quad at x: one garment texel, mask channels, cloth x running from −0.2 to 0.2 across it.
std::shared_ptr<render::Mesh> quad(float texel_u, const QVector4D& mask) {
    render::MeshData d = render::shapes::quad(1, 1);
    // Every vertex gets the same coordinate, so the whole quad shows a single texel.
    d.uvs.assign(d.vertex_count(), QVector2D(texel_u, 0.5f));
    d.colors.assign(d.vertex_count(), mask);
    // Cleared first so that the loop leaves exactly one entry per vertex, in the order of the
    // positions.
    d.uv2s.clear();
    for (const QVector3D& p : d.positions)
        d.uv2s.push_back(QVector2D(0.4f * p.x(), 0.8f));
    return std::make_shared<render::Mesh>(d);
}

// A flat stage seen straight from the front, where add() puts one textured quad per call. The raw
// pointers, body and the surfaces returned, belong to the node tree and last no longer than root.
struct Scene {
    render::Node root;
    render::Camera camera;
    render::Environment env;
    render::Node* body;
    Scene() {
        camera.orthographic = true;
        // Shows x from -2 to 2; on the 128 × 64 target that makes y run from -1 to 1. at() relies
        // on both ranges.
        camera.ortho_width = 4;
        camera.look_at_from({0, 0, 5}, {0, 0, 0});
        // Tone mapping would shift the colours that are compared with the texture below.
        env.aces = false;
        env.lights[0].enabled = true;
        env.lights[0].direction = QVector3D(0, 0, -1);
        body = root.add_new<render::Node>("body");
    }
    render::MeshSurface* add(const std::string& material, std::shared_ptr<render::Mesh> mesh, float x) {
        auto own = render::Material::standard("ffffff");
        own->name = material;
        own->albedo_texture = garment();
        auto* n = body->add_new<render::Node>(material);
        n->position = {x, 0, 0};
        return n->add_new<render::MeshSurface>(std::move(mesh), own, 0);
    }
};

// Turns scene metres into a pixel: x -1.2 gives 0.8 / 4 × 128 = 25.6, so column 25. Image rows
// count downwards, hence the 1 minus for y.
QColor at(const QImage& img, double x_metres, double y_metres = 0) {
    const int px = int((x_metres + 2.0) / 4.0 * img.width());
    const int py = int((1.0 - (y_metres + 1.0) / 2.0) * img.height());
    return img.pixelColor(px, py);
}

} // namespace

TEST(OutfitPixels, ShadersBuildAndDyeOnlyThePanels) {
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    // Must be set before create(), which is when Qt applies it.
    context.setShareContext(QOpenGLContext::globalShareContext());
    ASSERT_TRUE(context.create());
    ASSERT_TRUE(context.makeCurrent(&surface));
    {
        // The inner block destroys the scene and the target while the context is still current, as
        // their GL objects need.
        Scene scene;
        auto* dyed = scene.add(OutfitPaint::JERSEY, quad(0.25f, {0, 0, 0.5f, 1}), -1);
        auto* skin = scene.add(OutfitPaint::JERSEY, quad(0.75f, {1, 1, 0.5f, 1}), 1); // bare skin under trousers;
        // This quad and the next two lie on each other at x 0, spanning -0.5 to 0.5. No pixel is
        // read there; they are drawn so that their programs get built too.
        scene.add(OutfitPaint::FABRIC, quad(0.25f, {0, 0.5f, 0, 0}), 0);
        scene.add(OutfitPaint::RUBBER, quad(0.25f, {1, 0, 0, 0}), 0);
        scene.add("Mask | smoke gold lens", quad(0.25f, {0, 0, 0, 1}), 0);
        OutfitPaint::paint(&scene.root, "21b9ab", {{"jersey_pattern", "split"}});
        for (auto* s : {dyed, skin}) {
            ASSERT_TRUE(s->override_material() && s->override_material()->shader);
            // The fixture is not skinned: it carries its masks itself.
            s->override_material()->set("masked", 1.0f);
            // Without lighting, the pixels depend on texture and dye alone, which the tolerance of
            // 3 for skin needs.
            s->override_material()->unlit = true;
        }
        render::OffscreenTarget target(QSize(128, 64));
        target.render(scene.root, scene.camera, scene.env);
        EXPECT_EQ(render::Renderer::last_error(), "") << "an outfit program failed to build";
        const QImage img = target.to_image();

        // The dyed quad is centred on x -1, so these two samples fall on either side of the split.
        const QColor left = at(img, -1.2), right = at(img, -0.8), bare = at(img, 1);
        EXPECT_GT(left.green(), left.red() + 60) << "teal, not purple";
        EXPECT_GT(left.blue(), left.red() + 50);
        EXPECT_LT(std::abs(left.green() - left.blue()), 60);
        EXPECT_GT(right.red() - left.red(), 30) << "the split's printed half is lighter";
        EXPECT_NEAR(bare.red(), 0.98 * SKIN.red(), 3);
        EXPECT_NEAR(bare.green(), 0.98 * SKIN.green(), 3);
        EXPECT_NEAR(bare.blue(), 0.98 * SKIN.blue(), 3);
    }
    context.doneCurrent();
}

int main(int argc, char** argv) {
    // Precedes the application object so that the shared context used by the test can exist.
    render::configure_application(0);
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
