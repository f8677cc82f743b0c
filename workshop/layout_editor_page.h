#pragma once
// The workshop page "ATELIER DE LAYOUTS": a fixed header (name, 3D view, save, back to the
// library) over a scrolling body with the tool list, the editable canvas, undo and redo, the
// symmetry switch, the import, the inspector, the message line and the export. The page shows
// a LayoutEditor and forwards every user action to it.
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <memory>

#include <nlohmann/json.hpp>

#include "shell/layout_canvas.h"
#include "shell/touch_scroller.h"
#include "workshop/layout_editor.h"

class QCheckBox;
class QComboBox;
class QProgressBar;
class QSpinBox;
class QTimer;

namespace velkora {

class KitPanel;
class Main;
class MenuButton;

class LayoutEditorPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int ACCESS_TIMEOUT_MS = 15000;
    static constexpr double INSPECTOR_Y = 698; // top of the inspector in the scrolling body

    // Opens the page on a copy of `initial` inside the shell's page root; an official layout that
    // the account may not edit opens the library instead (null then).
    static LayoutEditorPage* setup(Main& game, const nlohmann::json& initial);

    LayoutEditorPage(Main& game, QWidget* parent);
    ~LayoutEditorPage() override;

    LayoutEditor& model() { return *model_; }
    LayoutCanvas* canvas() const { return canvas_; }
    QLineEdit* name_field() const { return name_; }
    QWidget* inspector() const { return inspector_; }
    QWidget* preview() const { return preview_; }
    QWidget* leave_dialog() const { return dialog_; }
    QLabel* message_line() const { return message_; }

    // ---- Actions of the header and the body ----
    void leave(bool menu = false);
    void save();
    void open_preview();
    void close_preview();
    void open_file();
    void import_file(const QString& path);
    void manual_crop();
    void close_framing(bool cancelled);
    void cancel_import();
    // The worker task's end, once per frame.
    void poll();
    QWidget* framing_view() const { return framing_view_; }
    QCheckBox* transparency() const;
    QSpinBox* page_number() const;
    MenuButton* framing_button() const;
    MenuButton* cancel_button() const;
    QProgressBar* progress() const;
    void export_file();
    void rebuild_inspector();
    void refresh(); // canvas, tool list and inspector after a model change
    TouchScroller* body() const { return body_; }

private:
    void build();
    void redraw();       // the canvas only
    void show_message(); // the model's message on the message line
    void layout_body();  // places the rows below the inspector
    void plan_changed(); // the plan image, the check box and the framing button after an import
    void framing_inspector(QWidget* box, double& y);
    void confirm_leave(bool menu);
    void go(bool menu);
    QWidget* obstacle_preview(QWidget* parent, const QRectF& rect);
    QComboBox* combo(QWidget* parent, const QRectF& rect);

    Main& game_;
    std::unique_ptr<LayoutEditor> model_;
    QPointer<QLineEdit> name_;
    QPointer<TouchScroller> body_;
    QPointer<QComboBox> tools_;
    QPointer<LayoutCanvas> canvas_;
    QPointer<QCheckBox> symmetry_, transparency_;
    QPointer<QSpinBox> page_number_;
    QPointer<QWidget> inspector_;
    QPointer<QLabel> message_;
    QPointer<MenuButton> framing_, export_, cancel_;
    QPointer<QProgressBar> progress_;
    QPointer<QWidget> framing_view_;
    QPointer<QTimer> frames_;
    QPointer<QWidget> preview_, dialog_;
    double inspector_height_ = 0;
};

} // namespace velkora
