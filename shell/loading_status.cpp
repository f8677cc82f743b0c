/*
 * Covers the window with a spinner while a page is built. `run` adds one overlay to the canvas and
 * stores it in `game.loading_status`; from then on the frame signal drives a stage machine. It
 * waits until the cover is drawn, runs the task, waits for the task's done call and the match
 * warm-up, lets the new page be drawn, then dismisses itself. `dismiss` is the one way out and
 * gives back the processing flag saved by the constructor.
 */
#include "shell/loading_status.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numbers>

#include "platform/qt/canvas.h"
#include "platform/qt/display.h"
#include "platform/qt/frame_driver.h"
#include "platform/qt/pointer_events.h"
#include "shell/main.h"

namespace velkora {

void LoadingStatus::run(Main& game, Task task) {
    if (game.loading_status) return;
    auto* overlay = new LoadingStatus(game, std::move(task));
    game.loading_status = overlay;
    game.canvas()->add_layer(overlay, LAYER);
    overlay->update();
}

LoadingStatus::LoadingStatus(Main& game, Task task) : QWidget(nullptr), game_(game), task_(std::move(task)) {
    setObjectName(QStringLiteral("LoadingStatus"));
    setAccessibleName(QStringLiteral("Chargement en cours"));
    setAttribute(Qt::WA_AcceptTouchEvents, true);
    page_ = game.scene_ui;
    saved_processing_ = game.processing();
    drawn_mark_ = game.canvas()->frames_drawn();
    connect(game.frames(), &FrameDriver::frame, this, &LoadingStatus::on_frame);
}

bool LoadingStatus::event(QEvent* e) {
    if (is_pointer_event(e->type())) {
        e->accept(); // the cover stops every pointer event
        return true;
    }
    return QWidget::event(e);
}

void LoadingStatus::on_frame(double dt) {
    if (stage_ == Stage::Done) return;
    // 4.5 radians per second, wrapped at a full turn, so one turn takes about 1.4 s whatever the
    // frame rate.
    phase_ = std::fmod(phase_ + 4.5 * dt, 2 * std::numbers::pi);
    update();
    const bool headless = Display::headless();
    // A headless run does not wait for canvas draws, so there the frame counts alone pace the
    // stages.
    const bool drawn = headless || game_.canvas()->frames_drawn() > drawn_mark_;
    ++frames_waited_;
    switch (stage_) {
    case Stage::Cover:
        // The task may block this thread, so the cover must have reached the screen before it
        // starts.
        if (frames_waited_ < 2 || !drawn) return;
        painted_ = true;
        game_.set_processing(false);
        // If the page shown at construction has gone or been replaced, the task is skipped and
        // counted as done, so the overlay still runs to its end.
        if (page_ && task_ && game_.scene_ui == page_) {
            // Set before the call, because the task may finish at once or cause a page change
            // while it runs.
            stage_ = Stage::Task;
            QPointer<LoadingStatus> self(this);
            task_([self] {
                if (self) self->task_done_ = true;
            });
            if (!self) return; // the task's page change removed the overlay
        } else {
            task_done_ = true;
            stage_ = Stage::Task;
        }
        return;
    case Stage::Task:
        if (!task_done_) return;
        stage_ = Stage::Warmup;
        [[fallthrough]];
    case Stage::Warmup:
        if (game_.warmup_active()) return;
        stage_ = Stage::Settle;
        // Both counters restart here, so that Settle waits for draws made after the build and not
        // for earlier ones.
        frames_waited_ = 0;
        drawn_mark_ = game_.canvas()->frames_drawn();
        return;
    case Stage::Settle:
        if (frames_waited_ < 2 || !drawn) return;
        dismiss();
        return;
    case Stage::Done:
        return;
    }
}

void LoadingStatus::scene_changed(QWidget* next_page) {
    // Once the cover is painted, the first page change is taken as the task's own and remembered;
    // a change before that, or while the remembered page lives, dismisses.
    if (painted_ && !watched_page_) {
        watched_page_ = next_page; // the task's own page change
        return;
    }
    dismiss();
}

void LoadingStatus::dismiss() {
    if (stage_ == Stage::Done) return;
    stage_ = Stage::Done;
    game_.set_processing(saved_processing_);
    if (game_.loading_status == this) game_.loading_status = nullptr;
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    hide();
    // Deletion is deferred because `dismiss` can be called from this object's own frame slot.
    deleteLater();
}

void LoadingStatus::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillRect(rect(), QColor(0xc3, 0xe3, 0xef));
    const Canvas* c = game_.canvas();
    const double s = c ? c->scale() : 1.0;
    // The spinner sits 38 logical px from the right edge and 40 from the top.
    const QPointF centre(width() - 38 * s, 40 * s);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x14, 0x2e, 0x4e, 0xf0));
    p.drawEllipse(centre, 27 * s, 27 * s);
    QPen ring(QColor(0xff, 0xf3, 0xcf, 0x30));
    ring.setWidthF(3 * s);
    p.setPen(ring);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, 16 * s, 16 * s);
    for (int i = 0; i < 18; ++i) {
        // Eighteen short arcs form the tail, with opacity falling from 1.0 to 0.15 at i = 17. Each
        // spans 0.08 rad but starts 0.055 behind the last, so they overlap without gaps.
        QColor col = QColor::fromRgbF(1.0, 0.82, 0.22, 1.0 - i / 20.0);
        QPen arc(col);
        arc.setWidthF(4 * s);
        arc.setCapStyle(Qt::FlatCap);
        p.setPen(arc);
        const double a0 = phase_ - 0.055 * i;
        const double a1 = a0 + 0.08;
        const double r = 16 * s;
        QPainterPath path;
        for (int k = 0; k < 3; ++k) {
            const double a = a0 + (a1 - a0) * k / 2.0;
            const QPointF pt(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a));
            if (k == 0)
                path.moveTo(pt);
            else
                path.lineTo(pt);
        }
        p.drawPath(path);
    }
}

} // namespace velkora
