#pragma once
// The loading overlay: a full-window cover with a spinner that hides a page while it is built.
// While its task runs the main object's frame work is off; a second `run` while it is up is
// dropped, and a page change other than the task's own dismisses it at once.
#include <QPointer>
#include <QWidget>
#include <functional>

namespace velkora {

class Main;

class LoadingStatus : public QWidget {
    Q_OBJECT
public:
    using Done = std::function<void()>;
    using Task = std::function<void(Done)>;
    static constexpr int LAYER = 120;

    // Starts an overlay for `task`, unless one is already up (the task is then dropped).
    static void run(Main& game, Task task);
    // Called by clear_scene with the new page.
    void scene_changed(QWidget* next_page);

    bool painted() const { return painted_; }
    double phase() const { return phase_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    bool event(QEvent* e) override;

private:
    LoadingStatus(Main& game, Task task);
    void on_frame(double dt);
    void dismiss();

    enum class Stage { Cover, Task, Warmup, Settle, Done };

    Main& game_;
    QPointer<QWidget> page_;
    QPointer<QWidget> watched_page_;
    Task task_;
    bool saved_processing_ = true;
    bool painted_ = false;
    double phase_ = 0;
    Stage stage_ = Stage::Cover;
    int frames_waited_ = 0;
    long drawn_mark_ = 0;
    bool task_done_ = false;
};

} // namespace velkora
