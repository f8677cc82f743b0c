// The gallery's figure each frame, and the warm-up that prepares it before the shop opens.
#include <QLabel>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QTimer>

#include "platform/qt/frame_driver.h"
#include "platform/render/camera.h"
#include "platform/render/offscreen_target.h"
#include "ravu/json_rules.h"
#include "screens/equipment_gallery.h"
#include "screens/equipment_stage.h"
#include "screens/wardrobe_preview.h"
#include "shell/main.h"
#include "view3d/athlete.h"
#include "view3d/outfit_paint.h"

namespace velkora {

void EquipmentGallery::on_frame(double dt) {
    clock_ += dt;
    if (notice && notice->isVisible() && clock_ >= notice_until_) notice->hide();
    if (!has_figure()) return;
    // A credit change made elsewhere (a gift, a reward) shows at once.
    if (jr::int_part(jr::at(game.ravu.state, "credits"), 0) != shown_credits) refresh();
    if (!view || !view->isVisible()) return; // nothing drawn while hidden
    if (!manual) stage->turn(EquipmentStage::AUTO_TURN * dt);
    stage->step(dt, category);
    stage->update();
}

namespace {

bool warm_done = false;
bool warm_pending = false;

// One figure in its own world, drawn three frames into a 64 × 64 target, then freed.
class Warmup : public QObject {
public:
    explicit Warmup(Main& game) : QObject(&game) {
        setObjectName(QStringLiteral("GalleryWarmup"));
        world_ = std::make_unique<render::Node>("warmup");
        camera_ = world_->add_new<render::Camera>();
        camera_->fov_y_degrees = 37;
        camera_->look_at_from({2, 2, 4}, {0, 1, 0});
        EquipmentStage::light(env_);
        nlohmann::json look = game.ravu.outfit();
        look.erase("players");
        actor_ = builder_.build(world_.get(), 0, 0, OutfitPaint::look_color(look, "kit"), look, true);
        context_ = std::make_unique<QOpenGLContext>();
        if (QOpenGLContext* share = QOpenGLContext::globalShareContext()) context_->setShareContext(share);
        context_->setFormat(QSurfaceFormat::defaultFormat());
        if (context_->create()) {
            surface_ = std::make_unique<QOffscreenSurface>();
            surface_->setFormat(context_->format());
            surface_->create();
        }
        connect(game.frames(), &FrameDriver::frame, this, [this](double dt) { step(dt); });
    }
    ~Warmup() override {
        if (context_ && surface_ && surface_->isValid() && context_->makeCurrent(surface_.get())) {
            target_.reset();
            context_->doneCurrent();
        }
    }

private:
    void step(double dt) {
        if (surface_ && surface_->isValid() && context_->makeCurrent(surface_.get())) {
            if (!target_) target_ = std::make_unique<render::OffscreenTarget>(QSize(64, 64));
            builder_.update(actor_, PoseSample{}, {}, dt);
            target_->render(*world_, *camera_, env_);
            context_->doneCurrent();
        }
        if (++frames_ >= 3) deleteLater();
    }

    std::unique_ptr<render::Node> world_;
    render::Camera* camera_ = nullptr;
    render::Environment env_;
    Athlete builder_;
    AthleteActor actor_;
    std::unique_ptr<QOpenGLContext> context_;
    std::unique_ptr<QOffscreenSurface> surface_;
    std::unique_ptr<render::OffscreenTarget> target_;
    int frames_ = 0;
};

} // namespace

bool EquipmentGallery::warmed() {
    return warm_done;
}

void EquipmentGallery::forget_warm_up() {
    warm_done = false;
    warm_pending = false;
}

void EquipmentGallery::warm_later(Main& game) {
    if (warm_done || warm_pending) return;
    warm_pending = true;
    QPointer<Main> g(&game);
    // A main object gone before the timer leaves the warm-up to the next one.
    QObject::connect(&game, &QObject::destroyed, [] { warm_pending = false; });
    QTimer::singleShot(700, &game, [g] {
        warm_pending = false;
        // A match may be running by then: a later call tries again.
        if (!g || g->sim || warm_done) return;
        warm_done = true;
        new Warmup(*g);
    });
}

} // namespace velkora
