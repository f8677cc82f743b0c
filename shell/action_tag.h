#pragma once
// Named marks on widgets: a callback ("back_action") or a text ("music_context") that a page or
// a modal carries for the back step and the menu music.
#include <QObject>
#include <QString>
#include <functional>

class QWidget;

namespace velkora {

class ActionTag : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void()>;

    // Sets (or, with an empty callback, removes) the callback named `name` on `owner`.
    static void set(QObject* owner, const QString& name, Callback fn);
    // The callback, or an empty one when the owner has none.
    static Callback get(const QObject* owner, const QString& name);
    static bool has(const QObject* owner, const QString& name) { return static_cast<bool>(get(owner, name)); }

private:
    explicit ActionTag(QObject* owner, Callback fn) : QObject(owner), fn_(std::move(fn)) {}
    Callback fn_;
};

} // namespace velkora
