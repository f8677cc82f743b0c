/*
 * Keeps a callback in a child object of its owner, found again by its prefixed object name, so the
 * tag is destroyed together with the owner.
 */
#include "shell/action_tag.h"

namespace velkora {

void ActionTag::set(QObject* owner, const QString& name, Callback fn) {
    if (!owner) return;
    const QString tag = QStringLiteral("tag:") + name;
    // The old tag goes first: a name has at most one tag, and an empty callback simply removes it.
    delete owner->findChild<ActionTag*>(tag, Qt::FindDirectChildrenOnly);
    if (!fn) return;
    auto* t = new ActionTag(owner, std::move(fn));
    t->setObjectName(tag);
}

ActionTag::Callback ActionTag::get(const QObject* owner, const QString& name) {
    if (!owner) return {};
    const auto* t = owner->findChild<ActionTag*>(QStringLiteral("tag:") + name, Qt::FindDirectChildrenOnly);
    // Returns a copy, so a running callback may replace or remove its own tag.
    return t ? t->fn_ : Callback();
}

} // namespace velkora
