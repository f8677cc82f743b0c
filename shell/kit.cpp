// The UI kit of the main object: style boxes, panels, labels, paragraphs, buttons, notices.
#include <algorithm>

#include <QLabel>
#include <QVariant>

#include "platform/qt/logical.h"
#include "shell/kit_label.h"
#include "shell/kit_panel.h"
#include "shell/loading_status.h"
#include "shell/main.h"
#include "shell/menu_button.h"
#include "shell/menu_palette.h"
#include "shell/touch_scroller.h"

namespace velkora {

// The look is resolved when the box is built: a box made under one look keeps its colours when the
// look changes, until its owner builds it again.
StyleBox Main::style(const QColor& color, const QColor& border, double radius) const {
    StyleBox b;
    b.fill = menu_surface(color);
    b.border = KitPalette::menu_border(border, light_look());
    b.border_width = QMarginsF(1, 1, 1, 1);
    b.radius = radius;
    b.margins = QMarginsF(16, 0, 16, 0);
    return b;
}

KitPanel* Main::panel(QWidget* parent, const QRectF& rect, const QColor& color, const QColor& border) {
    auto* p = new KitPanel(parent);
    p->set_box(style(color, border));
    Logical::place(p, rect);
    // Qt leaves a child hidden when it is added to a parent already on screen, so each builder
    // here shows its widget, after placing it.
    p->show();
    return p;
}

QLabel* Main::label(QWidget* parent, const QString& text, const QRectF& rect, double size,
                    const QColor& color, bool strong) {
    auto* l = new KitLabel(text, parent);
    // Lets presses pass through the text to the button or scroller underneath.
    l->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    l->setFont(strong ? bold : font);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->set_ink(menu_ink(color, strong));
    // The size comes after setFont, which would otherwise replace it with the shared font's own.
    Logical::set_font_size(l, size);
    Logical::place(l, rect);
    l->show();
    return l;
}

QLabel* Main::paragraph(QWidget* parent, const QString& text, const QRectF& rect, double size,
                        const QColor& color) {
    QLabel* l = label(parent, text, rect, size, color, false);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

// Builds every state's box for the look in force at the time of the call. With `heavy`, the
// callback is passed to load_screen instead of being run directly.
MenuButton* Main::button(QWidget* parent, const QString& text, const QRectF& rect, Callback callback,
                         bool primary, bool heavy) {
    auto* b = new MenuButton(text, parent);
    b->setFont(bold);
    Logical::set_font_size(b, sim ? 16 : 20);
    const bool light = light_look();
    // Used by the light look only; the dark look names its fills in the calls below.
    const QColor paint = primary ? QColor(0xff, 0xa1, 0x4a) : QColor(0xff, 0xfd, 0xf8);
    auto box = [&](const QColor& fill, const QColor& border) {
        StyleBox s = style(fill, border, 14);
        return s;
    };
    const QColor hover_border(0xd7, 0x8b, 0x43);
    b->set_box(MenuButton::Normal, box(light ? paint : (primary ? TEAL : QColor(0x25, 0x44, 0x58)),
                                       light ? (primary ? hover_border : QColor(0xb1, 0xcb, 0xd8)) : TEAL));
    b->set_box(MenuButton::Hover,
               box(light ? KitPalette::lightened(paint, 0.07) : QColor(0x35, 0x57, 0x77), hover_border));
    b->set_box(MenuButton::Pressed, box(light ? KitPalette::darkened(paint, 0.04) : QColor(0x36, 0x64, 0x84),
                                        QColor(0xc5, 0x79, 0x35)));
    b->set_box(MenuButton::Focus, box(Qt::transparent, hover_border));
    const QColor ink = light ? QColor(0x21, 0x33, 0x3b) : (primary ? BG : TEXT);
    for (auto s : {MenuButton::Normal, MenuButton::Hover, MenuButton::Pressed})
        b->set_font_color(s, ink);
    // Applied last, so that the boxes and font colours set above do not overwrite what the palette
    // sets.
    if (light) MenuPalette::apply_button(b, primary ? MenuPalette::PRIMARY : MenuPalette::PAPER);
    QPointer<MenuButton> guard(b);
    QObject::connect(b, &MenuButton::activated, this, [this, guard, callback, heavy] {
        if (!guard) return;
        // The sound plays before the callback, even when there is none. Nothing touches the button
        // after the callback, which may wipe the screen that holds it.
        if (audio) audio->sound("clic");
        if (!callback) return;
        if (heavy)
            load_screen(callback);
        else
            callback();
    });
    Logical::place(b, rect);
    b->show();
    return b;
}

void Main::compact_card_button(MenuButton* b, const QSizeF& size) {
    if (!b) return;
    for (auto s : {MenuButton::Normal, MenuButton::Hover, MenuButton::Pressed, MenuButton::Disabled,
                   MenuButton::Focus}) {
        // A state without a box of its own stays that way; only the margins of existing boxes
        // change.
        if (!b->has_box(s)) continue;
        StyleBox box = b->box(s);
        box.margins = QMarginsF(4, 2, 4, 2);
        b->set_box(s, box);
    }
    Logical::resize(b, size);
}

TouchScroller* Main::touch_scroller(QWidget* parent, const QRectF& rect) {
    QPointer<Main> self(this);
    // The scroller asks for the modal each time through a guarded pointer, so it sees the current
    // one, and gets null once the main object is gone.
    auto* s = new TouchScroller(parent, frames_,
                                [self]() -> QWidget* { return self ? self->modal.data() : nullptr; });
    Logical::place(s, rect);
    // The content starts as large as the view, which leaves nothing to scroll until the caller
    // sets a larger size.
    s->set_content_size(rect.size());
    s->show();
    return s;
}

void Main::wipe_children(QWidget* node) {
    if (!node) return;
    const auto children = node->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* c : children) {
        // Hiding and detaching take effect at once, so the parent is free for new content and
        // searches no longer find the old. Deletion waits for the event loop, because the wipe may
        // come from the click handler of one of these very widgets.
        c->hide();
        c->setParent(nullptr);
        c->deleteLater();
    }
}

QLabel* Main::notice_line(QWidget* parent, const QRectF& rect) {
    QLabel* notice = label(parent, QString(), rect, 15, TEXT, true);
    Logical::set_style(
        notice, QStringLiteral("QLabel { color: #fffdf8; background: rgba(24, 53, 75, 235); "
                               "border-radius: {16}px; padding-left: {14}px; padding-right: {14}px; }"));
    notice->setAlignment(Qt::AlignCenter);
    notice->setWordWrap(true);
    // Keeps the original rectangle, since fit_notice changes the label's geometry and must start
    // from the same line each time.
    notice->setProperty("notice_rect", rect);
    notice->hide();
    notice_label = notice;
    return notice;
}

namespace {
// A menu notice grows upwards from its line until its whole text fits: the notice about a damaged
// club save runs to several lines.
void fit_notice(QLabel* notice) {
    const QVariant base = notice->property("notice_rect");
    if (!base.isValid()) return;
    const QRectF r = base.toRectF();
    // Back to the base line first, so that the height is measured at the right width and a short
    // text shrinks a box that a long one had stretched.
    Logical::place(notice, r);
    const double f = Logical::factor_of(notice);
    if (f <= 0) return;
    const double need = notice->heightForWidth(notice->width()) / f + 12;
    // The bottom edge stays fixed and the top stops at 20. A line at y 600 with height 40 and a
    // need of 100 becomes y 540, height 100. The inner max keeps the bounds in order for a line
    // close to the top.
    const double h = std::clamp(need, r.height(), std::max(r.height(), r.bottom() - 20));
    Logical::place(notice, QRectF(r.x(), r.bottom() - h, r.width(), h));
}
} // namespace

void Main::toast(const std::string& text) {
    // Newest first, so the resize below drops the oldest. Without a notice line the text is kept
    // in the feed alone; with one, each new text restarts its 3.5 seconds.
    feed.insert(feed.begin(), text);
    if (feed.size() > 3) feed.resize(3);
    if (notice_label) {
        notice_label->setText(QString::fromStdString(text));
        fit_notice(notice_label);
        notice_label->show();
        notice_until = elapsed + 3.5;
    }
}

} // namespace velkora
