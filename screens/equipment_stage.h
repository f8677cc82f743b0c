#pragma once
// The gallery's 3D stage: one figure on a pedestal in a world of its own, lit by three lights and
// drawn into a 600-wide offscreen picture (two samples where GL has them) that is stretched over
// the widget. The camera follows the figure part that the current category dresses.
#include <QOpenGLWidget>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/render/camera.h"
#include "platform/render/environment.h"
#include "platform/render/node.h"
#include "view3d/athlete.h"
#include "view3d/athlete_actor.h"

namespace velkora {

namespace render {
class OffscreenTarget;
}
class Arena;

class EquipmentStage : public QOpenGLWidget {
public:
    static constexpr int PIXELS_W = 600;
    static constexpr double SCALE = 1.22;
    static constexpr double AUTO_TURN = 0.18; // rad/s

    // `tall`: 382 pixels high, else 338.
    EquipmentStage(QWidget* parent, bool tall);
    ~EquipmentStage() override;

    // Builds the figure in that look the first time, then re-dresses it (every category for "").
    void dress(const nlohmann::json& look, const std::string& category = "");
    bool has_figure() const { return actor_.root != nullptr; }
    AthleteActor& actor() { return actor_; }
    const AthleteActor& actor() const { return actor_; }
    double yaw() const { return yaw_; }
    void set_yaw(double radians);
    void turn(double radians) { set_yaw(yaw_ + radians); }
    // One frame of the figure: the idle pose advanced by dt, then the framing of the category.
    void step(double dt, const std::string& category);
    // The orthographic framing of a category (the figure's part it dresses).
    void frame(const std::string& category);

    QSize pixels() const { return pixels_; }
    render::Camera& camera() { return *camera_; }
    render::Environment& environment() { return env_; }
    render::Node& world() { return world_; }
    int samples() const { return samples_; }
    int draws() const { return draws_; }
    // The last picture drawn (read back only when asked).
    QImage picture();

    // The gallery's lights, sky and background.
    static void light(render::Environment& env);

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    QSize pixels_;
    render::Node world_;
    render::Camera* camera_ = nullptr;
    render::Environment env_;
    Arena* props_ = nullptr; // the pedestal's mesh builder, under the world
    Athlete builder_;
    AthleteActor actor_;
    double yaw_ = M_PI;
    std::unique_ptr<render::OffscreenTarget> target_;
    int samples_ = 0;
    int draws_ = 0;
};

} // namespace velkora
