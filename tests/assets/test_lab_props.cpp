// The art lab's two inflatables: the field view scales them by fixed reference sizes, so their
// bounds must match those sizes.
#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <algorithm>
#include <array>
#include <limits>
#include <string>

namespace {

const std::string SOURCE = VELKORA_SOURCE_DIR;

struct Bounds {
    std::array<double, 3> lo{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::max()};
    std::array<double, 3> hi{std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest(),
                             std::numeric_limits<double>::lowest()};
    int meshes = 0;
};

// Bounds of every mesh position, from the accessors' min and max, with each node's translation and
// scale (the exporter writes no rotation on these props; a rotated node fails the test).
bool bounds_of(const std::string& path, Bounds& b, std::string& why) {
    tinygltf::Model model;
    tinygltf::TinyGLTF loader;
    std::string warn;
    if (!loader.LoadBinaryFromFile(&model, &why, &warn, path)) return false;
    for (const auto& node : model.nodes) {
        if (node.mesh < 0) continue;
        if (!node.rotation.empty() && std::abs(node.rotation[3]) < 0.9999) {
            why = "rotated mesh node " + node.name;
            return false;
        }
        std::array<double, 3> t{0, 0, 0}, s{1, 1, 1};
        if (node.translation.size() == 3) t = {node.translation[0], node.translation[1], node.translation[2]};
        if (node.scale.size() == 3) s = {node.scale[0], node.scale[1], node.scale[2]};
        for (const auto& prim : model.meshes[std::size_t(node.mesh)].primitives) {
            const auto it = prim.attributes.find("POSITION");
            if (it == prim.attributes.end()) continue;
            const auto& acc = model.accessors[std::size_t(it->second)];
            if (acc.minValues.size() != 3 || acc.maxValues.size() != 3) {
                why = "positions without bounds";
                return false;
            }
            for (int k = 0; k < 3; ++k) {
                b.lo[k] = std::min(b.lo[k], t[k] + s[k] * acc.minValues[k]);
                b.hi[k] = std::max(b.hi[k], t[k] + s[k] * acc.maxValues[k]);
            }
            ++b.meshes;
        }
    }
    return true;
}

TEST(LabProps, SizesMatchTheReferenceSizesWithinOnePercent) {
    const struct {
        const char* file;
        std::array<double, 3> size; // x, y (height), z
    } props[] = {
        {"assets/lab/dorito.glb", {1.72, 1.76, 1.07}},
        {"assets/lab/snake.glb", {5.8, 0.58, 0.58}},
    };
    for (const auto& p : props) {
        Bounds b;
        std::string why;
        ASSERT_TRUE(bounds_of(SOURCE + "/" + p.file, b, why)) << p.file << ": " << why;
        ASSERT_GT(b.meshes, 0) << p.file;
        for (int k = 0; k < 3; ++k) {
            const double extent = b.hi[k] - b.lo[k];
            EXPECT_NEAR(extent, p.size[k], 0.01 * p.size[k]) << p.file << " axis " << k;
        }
        // Standing on the ground and centred on the vertical axis.
        EXPECT_NEAR(b.lo[1], 0.0, 0.01) << p.file;
        EXPECT_NEAR(b.lo[0] + b.hi[0], 0.0, 0.01) << p.file;
        EXPECT_NEAR(b.lo[2] + b.hi[2], 0.0, 0.01) << p.file;
    }
}

} // namespace
