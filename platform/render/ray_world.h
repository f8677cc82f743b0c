#pragma once
// Ray queries against static triangle-mesh bodies (Bullet): each body sits on collision layers
// (bits), a ray tests only the layers of its mask, and back faces are hit too by default.
#include <memory>
#include <vector>

#include <QVector3D>

class btCollisionWorld;
class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btCollisionObject;
class btTriangleMesh;
class btBvhTriangleMeshShape;

namespace velkora::render {

struct RayHit {
    bool hit = false;
    QVector3D point;
    QVector3D normal; // unit, as the surface faces the ray's origin
    float fraction = 1.0f;
    int body = -1; // the id given when the body was added
};

class RayWorld {
public:
    RayWorld();
    ~RayWorld();
    RayWorld(const RayWorld&) = delete;
    RayWorld& operator=(const RayWorld&) = delete;

    // Three points per triangle, already in the world frame. Returns false (and adds nothing)
    // for fewer than one whole triangle.
    bool add_static_mesh(const std::vector<QVector3D>& triangles, unsigned layers, int body_id);
    RayHit cast(const QVector3D& from, const QVector3D& to, unsigned mask, bool hit_back_faces = true) const;
    int body_count() const { return int(bodies_.size()); }
    void clear();

private:
    struct Body;
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btCollisionWorld> world_;
    std::vector<std::unique_ptr<Body>> bodies_;
};

} // namespace velkora::render
