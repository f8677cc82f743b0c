// The online page's frame: title, scrolling column, status line and RETOUR; the builders every
// view uses, the busy gating of the column's controls and the page's API calls.
#include "online/ui/online_ui.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <cmath>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QUrl>

#include "online/net_settings.h"
#include "online/network.h"
#include "online/online.h"
#include "platform/qt/canvas.h"
#include "platform/qt/logical.h"
#include "shell/action_tag.h"
#include "shell/kit_palette.h"
#include "shell/main.h"
#include "shell/menu_button.h"
#include "shell/menu_palette.h"
#include "shell/touch_scroller.h"

namespace velkora {

namespace {

// In the 450 x 900 frame the column ends at x 430, leaving 20 on both sides, and at y 770, just
// above the status line at 776.
constexpr double COLUMN_X = 20, COLUMN_Y = 98, COLUMN_W = 410, COLUMN_H = 672;
constexpr double GAP = 10;
const QColor ACCENT(0x23, 0x7c, 0x78), PLAIN(0x2a, 0x40, 0x5e);
// Dynamic property names. `GATED` marks the controls that `on_frame` disables during a call;
// `KEEP_ENABLED` makes a control come back enabled whatever its remembered state. The player
// search sets the latter by its literal text, so the strings must stay equal.
const char* const GATED = "online_gated";
const char* const KEEP_ENABLED = "online_keep_enabled";
const char* const LOADING = "Chargement…";

std::string trimmed(const std::string& s) {
    const auto a = s.find_first_not_of(" \t\r\n");
    // An all-blank text ends here, before `npos` could reach `substr`. For "  ab " the first kept
    // index is 2 and the last is 3, giving a length of 2.
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

// The wrapped height of a text at the column's logical width.
double text_height(QFont font, double size, const QString& text) {
    font.setPixelSize(static_cast<int>(size));
    const QFontMetrics m(font);
    // Measured at 406, 4 less than the column, so the text wraps slightly early rather than being
    // cut; the huge height leaves the number of lines free.
    const QRect r = m.boundingRect(QRect(0, 0, static_cast<int>(COLUMN_W) - 4, 100000), Qt::TextWordWrap, text);
    // The floor keeps a line's room even for an empty text: at size 22 it is 29.7.
    return std::max<double>(size * 1.35, r.height());
}

} // namespace

void OnlineUi::install(Main& game) {
    Main* g = &game;
    game.openers["online"] = [g](const json& args) {
        // `value` throws on anything but an object, so other arguments are replaced by an empty
        // one and the defaults apply.
        const json a = args.is_object() ? args : json::object();
        show(*g, a.value("section", std::string("friends")), a.value("return_page", std::string("menu")));
    };
    // Test modes: the page on each section, the login form, and the two modals of an online match.
    ActionTag::set(&game, QStringLiteral("qa:online"), [g] { g->show_online("friends"); });
    ActionTag::set(&game, QStringLiteral("qa:online-login"), [g] {
        g->show_online("friends");
        if (auto* p = qobject_cast<OnlineUi*>(g->online_ui.data())) p->login();
    });
    ActionTag::set(&game, QStringLiteral("qa:account"), [g] { g->show_account(); });
    ActionTag::set(&game, QStringLiteral("qa:teams"), [g] { g->show_team_catalog("menu"); });
    // A room seat nothing answers at: the waiting modal with its first status.
    ActionTag::set(&game, QStringLiteral("qa:network-wait"), [g] {
        g->join_online_room({{"room", ""},
                             {"address", "127.0.0.1"},
                             {"port", 9},
                             {"ticket", "qa-ticket-0000000000000000000000"}});
    });
    ActionTag::set(&game, QStringLiteral("qa:network-error"), [g] { g->network_error(Network::TEXT_LOST); });
}

OnlineUi* OnlineUi::show(Main& game, const std::string& section, const std::string& return_page) {
    // The network and the old scene go first, because the new page is built as a child of
    // `scene_ui`.
    game.stop_network();
    game.clear_scene();
    game.sim.reset();
    game.canvas()->set_backdrop(game.menu_surface(Main::BG));
    auto* page = new OnlineUi(game, game.scene_ui);
    // Stored before `setup`, so code reached from there that looks up the current page finds this
    // one.
    game.online_ui = page;
    Main* g = &game;
    const std::string back = return_page;
    ActionTag::set(game.scene_ui, QStringLiteral("back_action"), [g, back] { g->return_to_home_page(back); });
    // A null client is accepted: the page then counts as signed out and its calls answer with an
    // error.
    page->setup(game.online ? game.online->client.data() : nullptr, section);
    // The league's XP / AMIS asks for the leaderboard right after the set-up.
    ActionTag::set(page, QStringLiteral("rankings"), [page] { page->rankings("global"); });
    return page;
}

OnlineUi::OnlineUi(Main& game, QWidget* parent) : QWidget(parent), game_(game) {
    setObjectName(QStringLiteral("OnlineUi"));
    Logical::place(this, QRectF(0, 0, 450, 900));
    QWidget::show();
}

// The order matters: the views add to `column_` and write to `status_`, so both exist before the
// first view is chosen. Without a session, "teams" opens the login with its second flag set and
// any section other than "account" opens the plain login.
void OnlineUi::setup(Online* client, const std::string& initial_section) {
    // 1.
    client_ = client;
    section = initial_section;
    if (client_) account = client_->user;
    // 2.
    game_.label(this, QStringLiteral("VELKORA RAVU"), QRectF(20, 18, 410, 40), 30, Main::TEXT, true);
    const QString subtitle = section == "teams"     ? QStringLiteral("DAV UZUZ · ÉQUIPES TEAM")
                             : section == "account" ? QStringLiteral("DAV UZUZ · MON COMPTE")
                                                    : QStringLiteral("DAV UZUZ · MES AMIS");
    game_.label(this, subtitle, QRectF(20, 60, 410, 24), 15, Main::MUTED, true);
    scroller_ = game_.touch_scroller(this, QRectF(COLUMN_X, COLUMN_Y, COLUMN_W, COLUMN_H));
    column_ = scroller_->content();
    status_ = game_.paragraph(this, QString(), QRectF(20, 776, 410, 48), 14, Main::TEXT);
    status_->setObjectName(QStringLiteral("OnlineStatus"));
    // Error texts and player names end up here; as plain text, markup in them is shown literally.
    status_->setTextFormat(Qt::PlainText);
    Main* g = &game_;
    game_.button(this, QStringLiteral("RETOUR"), QRectF(20, 830, 410, 56), [g] { g->return_from_screen(); });
    connect(game_.frames(), &FrameDriver::frame, this, &OnlineUi::on_frame);
    // 3.
    if (section == "account")
        account_screen();
    else if (section == "teams")
        signed_in() ? game_catalog() : login(false, true);
    else
        signed_in() ? refresh() : login();
}

bool OnlineUi::signed_in() const {
    // Only the presence of a token is tested; whether the server still accepts it shows in the
    // answers.
    return client_ && !client_->token.empty();
}

// ---- Builders ----

void OnlineUi::clear() {
    // Marks a new view. A callback that captured the old number compares and drops its answer: a
    // search sent at generation 4 is ignored once the page is at 5.
    ++generation;
    photo_queue_.clear();
    directory_buttons.clear();
    // The keys are raw pointers to widgets about to be deleted, so none may survive the view.
    remembered_.clear();
    for (auto& [w, h] : items_)
        if (w) {
            // Hidden at once but deleted later, since `clear` can run inside the handler of one of
            // these very buttons.
            w->hide();
            w->deleteLater();
        }
    items_.clear();
    relayout();
    if (scroller_) scroller_->set_scroll(0);
}

// A negative `at`, or one past the end, appends; otherwise the item goes in before the one at that
// index. The given height replaces whatever the widget was created with.
void OnlineUi::add(QWidget* item, double height, int at) {
    Logical::resize(item, QSizeF(COLUMN_W, height));
    item->show();
    if (at < 0 || at > static_cast<int>(items_.size()))
        items_.emplace_back(item, height);
    else
        items_.insert(items_.begin() + at, {item, height});
    relayout();
}

void OnlineUi::relayout() {
    double y = 0;
    std::vector<std::pair<QPointer<QWidget>, double>> live;
    for (auto& [w, h] : items_) {
        // Widgets deleted elsewhere leave a null pointer here; they take no room and are dropped
        // from the list.
        if (!w) continue;
        Logical::place(w, QRectF(0, y, Logical::rect(w).width(), h));
        y += h + GAP;
        live.emplace_back(w, h);
    }
    items_.swap(live);
    // The last gap is taken off: two buttons of 56 sit at 0 and 66, `y` ends at 132 and the
    // content is 122 high. An empty list would give -10, hence the floor of 0.
    if (scroller_) scroller_->set_content_size(QSizeF(COLUMN_W, std::max(0.0, y - GAP)));
}

QLabel* OnlineUi::heading(const QString& text) {
    QLabel* l = game_.label(column_, text, QRectF(0, 0, COLUMN_W, 30), 22, Main::TEXT, true);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    add(l, text_height(game_.bold, 22, text) + 2);
    return l;
}

QLabel* OnlineUi::paragraph(const QString& text) {
    QLabel* l = game_.paragraph(column_, text, QRectF(0, 0, COLUMN_W, 20), 15, Main::MUTED);
    l->setTextFormat(Qt::PlainText);
    add(l, text_height(game_.font, 15, text) + 4);
    return l;
}

QLineEdit* OnlineUi::field(const QString& placeholder, bool masked, int max_length) {
    // The row is this holder, while the caller receives the line edit inside it, centred by
    // margins of 22. Neither is gated, so typing stays possible during a call.
    auto* holder = new QWidget(column_);
    auto* e = new QLineEdit(holder);
    e->setPlaceholderText(placeholder);
    e->setMaxLength(max_length);
    if (masked) e->setEchoMode(QLineEdit::Password);
    e->setFont(game_.font);
    Logical::set_font_size(e, 18);
    Logical::place(e, QRectF(22, 0, 366, 56));
    e->setStyleSheet(QStringLiteral("QLineEdit { background: #ffffff; color: #21333b; border: 2px solid #b1cbd8;"
                                    " border-radius: 12px; padding: 0 12px; }"));
    e->show();
    add(holder, 56);
    return e;
}

MenuButton* OnlineUi::action(const QString& text, Callback callback, bool accent) {
    QPointer<OnlineUi> self(this);
    // The kit's press sound; the press itself acts only while the page is free, unless allowed.
    MenuButton* b = game_.button(column_, text, QRectF(0, 0, COLUMN_W, 56), {});
    QPointer<MenuButton> guard(b);
    connect(b, &MenuButton::activated, this, [self, guard, callback] {
        if (!self || !guard) return;
        // Gating only takes effect on the next frame, and controls added during a call are not
        // gated, so the press itself checks `busy` too. The property is read at press time, which
        // lets a caller set it after `action` returns.
        if (self->busy && !guard->property("online_busy_ok").toBool()) return;
        if (callback) callback();
    });
    b->setToolTip(text);
    b->setProperty(GATED, true);
    Logical::set_font_size(b, 17);
    const QColor fill = accent ? ACCENT : PLAIN;
    MenuPalette::smooth_button(b, fill, Qt::white);
    b->set_box(MenuButton::Pressed, MenuPalette::smooth_style(KitPalette::lightened(fill, 0.18),
                                                              KitPalette::darkened(fill, 0.14)));
    add(b, 56);
    return b;
}

QCheckBox* OnlineUi::check(const QString& text) {
    auto* c = new QCheckBox(text, column_);
    c->setFont(game_.font);
    Logical::set_font_size(c, 16);
    // Gated like the buttons, so a choice cannot change while a call is running.
    c->setProperty(GATED, true);
    c->setStyleSheet(QStringLiteral("QCheckBox { color: #21333b; }"));
    add(c, 36);
    return c;
}

bool OnlineUi::message(const json& result) {
    // A page that is hidden and has no parent has left the screen; its status line is left alone.
    if (!isVisible() && !parentWidget()) return false;
    if (Online::failed(result)) {
        const std::string e = result.is_object() && result.contains("error") && result["error"].is_string()
                                  ? result["error"].get<std::string>()
                                  : std::string(Online::INVALID);
        set_status(QString::fromStdString(e));
        return false;
    }
    // Success wipes the status line, so callers with a text of their own must set it after this
    // call.
    set_status(QString());
    return true;
}

void OnlineUi::set_status(const QString& text) {
    if (status_) status_->setText(text);
}

QString OnlineUi::status() const {
    return status_ ? status_->text() : QString();
}

std::string OnlineUi::public_name(const json& player) {
    std::string name;
    if (player.is_object()) {
        if (player.contains("displayName") && player["displayName"].is_string())
            name = player["displayName"].get<std::string>();
        // The handle is used only when the display name is missing or blank.
        if (trimmed(name).empty() && player.contains("handle") && player["handle"].is_string())
            name = player["handle"].get<std::string>();
    }
    name = trimmed(name);
    // `rfind` at position 0 is a "starts with" test. A display name such as "ravu-12" gives the
    // placeholder directly, without trying the handle.
    if (name.empty() || name.rfind("velkora-", 0) == 0 || name.rfind("ravu-", 0) == 0) return "Pseudo non renseigné";
    return name;
}

std::string OnlineUi::cups_text(long long cups) {
    // Only exactly 1 is singular, so zero reads "0 coupes".
    return std::to_string(cups) + " coupe" + (cups == 1 ? "" : "s");
}

// ---- Busy gating ----

void OnlineUi::on_frame(double dt) {
    // Acts only on the frame where `busy` differs from the last one seen; a call that starts and
    // ends between two frames disables nothing.
    if (busy != was_busy_) {
        was_busy_ = busy;
        for (auto& [w, h] : items_) {
            if (!w || !w->property(GATED).toBool() || w->property("online_busy_ok").toBool()) continue;
            if (busy) {
                // Stores "was disabled", so a control that was already off before the call stays
                // off after it.
                remembered_[w] = !w->isEnabled();
                w->setEnabled(false);
            } else {
                const auto it = remembered_.find(w);
                // Beats the remembered state, and is used up here so that it counts for one
                // restore only.
                if (w->property(KEEP_ENABLED).toBool()) {
                    w->setProperty(KEEP_ENABLED, false);
                    w->setEnabled(true);
                } else if (it != remembered_.end()) {
                    w->setEnabled(!it->second);
                }
            }
        }
        if (!busy) remembered_.clear();
        if (busy && status().isEmpty()) set_status(QString::fromUtf8(LOADING));
        // Removed only if it is still the loading text; an error or a result written by the answer
        // stays.
        if (!busy && status() == QString::fromUtf8(LOADING)) set_status(QString());
    }
    // The room's age also grows during a call, whereas the poll timer below stands still, so polls
    // never overlap a running call.
    if (connecting) room_elapsed += dt;
    if (busy) return;
    poll_timer += dt;
    if (poll_timer >= POLL_S) {
        poll_timer = 0;
        if (connecting) poll_room();
    }
}

// ---- Calls ----

void OnlineUi::call(const std::string& path, const json& body, std::function<void(const json&)> done) {
    if (!client_) {
        // Without a client `done` runs before `call` returns, so callers set `busy` and their own
        // state first.
        if (done) done(json{{"error", Online::NO_START}});
        return;
    }
    QPointer<OnlineUi> self(this);
    client_->request(path, body, [self, done](const json& r) {
        // The answer is dropped once the page is gone, which is what lets callers capture a bare
        // `this`.
        if (self && done) done(r);
    }, this);
}

void OnlineUi::perform(const std::string& path, const json& payload) {
    busy = true;
    call(path, payload, [this](const json& r) {
        // Released on both outcomes and before `refresh`. An error leaves the current view in
        // place with its text in the status line.
        busy = false;
        if (message(r)) refresh();
    });
}

void OnlineUi::logout() {
    if (!client_) return;
    QPointer<OnlineUi> self(this);
    busy = true;
    // The callback carries no result: whenever it comes, the local account is emptied and the
    // login shown.
    client_->logout([self] {
        if (!self) return;
        self->busy = false;
        self->account = json::object();
        self->login();
    });
}

void OnlineUi::open_site(const char* path) {
    // The path is glued to the origin unchanged, so it must begin with a slash, as `FAQ_PATH`
    // does.
    QDesktopServices::openUrl(QUrl(QString::fromStdString(NetSettings::game_api_origin() + path)));
}

bool OnlineUi::lineup_ready() {
    return game_.ravu.ready();
}

} // namespace velkora
