#pragma once
// The kit's button: it acts on press, takes focus from mouse and keyboard, flashes for 0.14 s at
// every press and paints its style box per state (normal, hover, pressed, focus, disabled).
#include <QColor>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include "platform/qt/style_box.h"

namespace velkora {

class MenuButton : public QPushButton {
    Q_OBJECT
public:
    enum State { Normal, Hover, Pressed, Disabled, Focus, STATE_COUNT };

    explicit MenuButton(const QString& text, QWidget* parent = nullptr);

    void set_box(State s, const StyleBox& box);
    const StyleBox& box(State s) const { return boxes_[s]; }
    bool has_box(State s) const { return has_[s]; }
    void set_font_color(State s, const QColor& c);
    QColor font_color(State s) const { return colors_[s]; }
    // The thin light line along the top edge of the raised menu look.
    void set_shine(bool on);
    bool shine() const { return shine_; }
    double feedback() const;

signals:
    void activated();

protected:
    void paintEvent(QPaintEvent* e) override;
    QSize sizeHint() const override;

private:
    void flash();

    StyleBox boxes_[STATE_COUNT];
    bool has_[STATE_COUNT] = {};
    QColor colors_[STATE_COUNT];
    bool shine_ = false;
    QElapsedTimer flash_clock_;
    bool flashing_ = false;
    QTimer flash_timer_;
};

} // namespace velkora
