#pragma once
// The match screen's button kind: a compact kit button that fires on touch-down. A touch that goes
// down on it while it is enabled fires it at once; every touch on it and every mouse event the
// platform emulates from a touch is consumed, so one touch fires it once. A real mouse press
// fires it through the normal button path. It takes no keyboard focus.
#include <QObject>
#include <QRectF>
#include <QString>
#include <functional>

class QWidget;

namespace velkora {

class Main;
class MenuButton;

class TapButton : public QObject {
public:
    static MenuButton* make(Main& game, QWidget* parent, const QString& text, const QRectF& rect,
                            std::function<void()> fn, bool primary = false);
    // Gives an existing kit button the tap behaviour.
    static void adopt(MenuButton* button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TapButton(QObject* parent) : QObject(parent) {}
};

} // namespace velkora
