#pragma once
// The network tick node: connected to the frame driver before the main object, it ticks the
// online match connection every frame, so the connection steps or receives the simulation and
// fills its event list before the main object's frame loop dispatches it.
#include <QObject>
#include <QPointer>

namespace velkora {

class Main;

class NetworkLoop : public QObject {
    Q_OBJECT
public:
    explicit NetworkLoop(Main* game);
    void frame(double dt);

    QPointer<Main> game;
};

} // namespace velkora
