/*
 * Has the arena do its first-use work before play, behind a cover unless the loading overlay
 * already hides it. begin checks the conditions and defers run, which starts the arena's work;
 * on_frame, called by the frame driver's signal, then counts drawn frames until finish. cancel
 * raises generation, so a run still waiting in the queue finds its token stale and drops out. The
 * arena is held by a raw pointer, which is why the steps that follow a wait ask arena_gone before
 * they use it.
 */
#include "shell/match/match_warmup.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "platform/qt/canvas.h"
#include "platform/qt/display.h"
#include "platform/qt/frame_driver.h"
#include "platform/qt/pointer_events.h"
#include "shell/arena_port.h"
#include "shell/loading_status.h"
#include "shell/main.h"

namespace velkora {

namespace {
// The full-window cover: a flat colour with a centred line, stopping every pointer event.
class PreparationCover : public QWidget {
public:
    // Counts the cover's own repaints, which drawn_count adds to the canvas frames.
    long painted = 0;
    explicit PreparationCover(Canvas* canvas) {
        setObjectName(QStringLiteral("MatchPreparation"));
        // Without this attribute Qt does not deliver touch events to the widget, and event could
        // not stop them.
        setAttribute(Qt::WA_AcceptTouchEvents, true);
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        label_ = new QLabel(QStringLiteral("PRÉPARATION DU TERRAIN…"), this);
        label_->setObjectName(QStringLiteral("MatchPreparationText"));
        label_->setAlignment(Qt::AlignCenter);
        label_->setStyleSheet(QStringLiteral("color: #18354b; background: transparent;"));
        box->addWidget(label_);
        rescale(canvas->scale());
        connect(canvas, &Canvas::rescaled, this, [this](double s) { rescale(s); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), QColor(0xc3, 0xe3, 0xef));
        ++painted;
    }
    bool event(QEvent* e) override {
        if (is_pointer_event(e->type())) {
            // Accepting the event and reporting it as handled keeps it from travelling on to the
            // parent widget.
            e->accept();
            return true;
        }
        return QWidget::event(e);
    }

private:
    void rescale(double s) {
        QFont f = label_->font();
        // The text is 24 logical units high: a scale of 0.5 gives 12 pixels. The floor of 1 keeps
        // a tiny scale from giving a size Qt rejects.
        f.setPixelSize(std::max(1, int(std::lround(24 * s))));
        label_->setFont(f);
    }
    QLabel* label_;
};
} // namespace

void MatchWarmup::begin(Main& game, bool force) {
    // The frame signal is connected once for each main object, so calling begin again does not
    // make on_frame run twice per frame.
    if (game_ != &game) {
        if (game_ && game_->frames()) disconnect(game_->frames(), nullptr, this, nullptr);
        game_ = &game;
        if (game.frames()) connect(game.frames(), &FrameDriver::frame, this, [this](double) { on_frame(); });
    }
    const bool no_display = headless ? headless() : Display::headless();
    if (active || prepared || no_display || !game.arena) return;
    if (!game.qa_mode.empty() && !force) return;
    active = true;
    ++generation;
    arena = game.arena.get();
    // The token is copied into the deferred call, to be compared with the generation of the moment
    // when it runs.
    const long token = generation;
    game.defer([this, token] { run(token); });
}

bool MatchWarmup::arena_gone() const {
    // The order counts: the held pointer is followed only after it has proved to be the arena the
    // game still owns.
    return !game_ || !arena || game_->arena.get() != arena || !arena->alive();
}

void MatchWarmup::stop_without_arena() {
    // The arena went away with the warm-up still current: it ends, not yet prepared.
    wait_ = Wait::None;
    active = false;
    arena = nullptr;
    free_cover();
}

void MatchWarmup::run(long token) {
    if (stale(token) || !game_) return;
    if (arena_gone()) {
        stop_without_arena();
        return;
    }
    const bool overlay = game_->loading_status && !game_->loading_status->isHidden();
    if (!overlay && game_->canvas()) {
        auto* c = new PreparationCover(game_->canvas());
        game_->canvas()->add_layer(c, COVER_LAYER);
        c->show();
        cover = c;
    }
    arena->prepare_animation_bindings();
    arena->show_warmup_effects();
    token_ = token;
    rounds_ = 0;
    wait_ = Wait::Drawn;
    // The mark is taken after the effects are switched on, so only frames drawn from here on
    // count.
    drawn_mark_ = drawn_count();
    if (game_->canvas()) game_->canvas()->update();
}

long MatchWarmup::drawn_count() const {
    // The canvas, or the cover over it when that is all that was repainted.
    long n = game_ && game_->canvas() ? game_->canvas()->frames_drawn() : 0;
    if (auto* c = dynamic_cast<PreparationCover*>(cover.data())) n += c->painted;
    return n;
}

void MatchWarmup::on_frame() {
    if (wait_ == Wait::None || !game_) return;
    if (stale(token_)) {
        wait_ = Wait::None;
        return;
    }
    if (arena_gone()) {
        stop_without_arena();
        return;
    }
    Canvas* canvas = game_->canvas();
    if (wait_ == Wait::Drawn) {
        // Nothing has been drawn since the mark, so another repaint is requested and the wait goes
        // on.
        if (drawn_count() <= drawn_mark_) {
            if (canvas) canvas->update(); // frames are drawn on request here
            if (cover) cover->update();
            return;
        }
        wait_ = Wait::Next;
        return;
    }
    // The frame after the drawn one.
    if (++rounds_ < FRAMES) {
        wait_ = Wait::Drawn;
        drawn_mark_ = drawn_count();
        if (canvas) canvas->update();
        return;
    }
    finish();
}

void MatchWarmup::finish() {
    wait_ = Wait::None;
    arena->finish_warmup();
    // The arena is put back in step with the game before the cover is removed.
    arena->sync(game_->selected, 0.0);
    prepared = true;
    active = false;
    arena = nullptr;
    free_cover();
}

void MatchWarmup::cancel() {
    ++generation;
    wait_ = Wait::None;
    active = false;
    // The arena is told to finish even if the deferred run has not started yet. prepared stays as
    // it was, so a warm-up cancelled before its end can begin again.
    if (!arena_gone()) arena->finish_warmup();
    arena = nullptr;
    free_cover();
}

void MatchWarmup::free_cover() {
    if (!cover) return;
    if (game_ && game_->canvas())
        game_->canvas()->free_layer(cover);
    else
        cover->deleteLater();
    cover = nullptr;
}

} // namespace velkora
