/*
 * Answers closest-hit ray queries against static triangle meshes held in a Bullet collision world.
 * add_static_mesh builds a body and registers it, cast filters by layer and translates Bullet's
 * result, and clear unregisters bodies before freeing them.
 */
#include "platform/render/ray_world.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletCollisionCommon.h>

namespace velkora::render {

// The shape points at the triangles and the object at the shape without owning them. Members are
// destroyed in reverse order, so each user goes before what it uses.
struct RayWorld::Body {
    std::unique_ptr<btTriangleMesh> triangles;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
    std::unique_ptr<btCollisionObject> object;
};

RayWorld::RayWorld()
    : config_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<btCollisionDispatcher>(config_.get())),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      world_(std::make_unique<btCollisionWorld>(dispatcher_.get(), broadphase_.get(), config_.get())) {}

RayWorld::~RayWorld() {
    clear();
}

// The world keeps raw object pointers, so they are taken out before the bodies are freed.
void RayWorld::clear() {
    for (auto& b : bodies_)
        world_->removeCollisionObject(b->object.get());
    bodies_.clear();
}

bool RayWorld::add_static_mesh(const std::vector<QVector3D>& tris, unsigned layers, int body_id) {
    if (tris.size() < 3) return false;
    auto body = std::make_unique<Body>();
    body->triangles = std::make_unique<btTriangleMesh>();
    // Points left over after the last whole triangle are ignored: 7 points give 2 triangles.
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
        auto v = [&](const QVector3D& p) { return btVector3(p.x(), p.y(), p.z()); };
        body->triangles->addTriangle(v(tris[i]), v(tris[i + 1]), v(tris[i + 2]), true);
    }
    body->shape = std::make_unique<btBvhTriangleMeshShape>(body->triangles.get(), true);
    body->object = std::make_unique<btCollisionObject>();
    body->object->setCollisionShape(body->shape.get());
    body->object->setUserIndex(body_id);
    // The body answers every ray whose mask names one of its layers.
    world_->addCollisionObject(body->object.get(), int(layers), -1);
    bodies_.push_back(std::move(body));
    return true;
}

RayHit RayWorld::cast(const QVector3D& from, const QVector3D& to, unsigned mask, bool hit_back_faces) const {
    RayHit out;
    const btVector3 a(from.x(), from.y(), from.z()), b(to.x(), to.y(), to.z());
    btCollisionWorld::ClosestRayResultCallback cb(a, b);
    // Bullet checks group against mask both ways. All bits here and in the body's own mask leave
    // one real test, layers & mask: layers 4 with mask 6 can be hit, layers 1 with mask 6 cannot.
    cb.m_collisionFilterGroup = -1;
    cb.m_collisionFilterMask = int(mask);
    cb.m_flags = hit_back_faces ? 0u : unsigned(btTriangleRaycastCallback::kF_FilterBackfaces);
    world_->rayTest(a, b, cb);
    // On a miss the defaults stand: hit false, fraction 1, body -1.
    if (!cb.hasHit()) return out;
    out.hit = true;
    out.point = QVector3D(cb.m_hitPointWorld.x(), cb.m_hitPointWorld.y(), cb.m_hitPointWorld.z());
    btVector3 n = cb.m_hitNormalWorld;
    if (n.length2() > 0) n.normalize();
    out.normal = QVector3D(n.x(), n.y(), n.z());
    out.fraction = float(cb.m_closestHitFraction);
    out.body = cb.m_collisionObject ? cb.m_collisionObject->getUserIndex() : -1;
    return out;
}

} // namespace velkora::render
