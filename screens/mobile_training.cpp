// The training modal: pending skill points bought with credits, one credit per point.
#include <QLabel>
#include <QPointer>
#include <numeric>

#include "platform/qt/logical.h"
#include "ravu/json_rules.h"
#include "ravu/progression.h"
#include "ravu/ravu.h"
#include "screens/mobile_profiles.h"
#include "screens/ravu_ui.h"
#include "screens/screen_cards.h"
#include "shell/kit_panel.h"
#include "shell/main.h"
#include "shell/menu_button.h"
#include "shell/touch_scroller.h"

namespace velkora {

using nlohmann::json;

namespace {

// A row starts at x 24 in the 402-wide content, which leaves 24 on both sides: 24 + 354 + 24.
constexpr double COLUMN_W = 354, ROW_GAP = 12, ROW_H = 124;

// The modal's state, a child of its panel: freed with the modal.
class Training : public QObject {
public:
    // The active team is copied here, so that same_team() can later tell whether another one was
    // chosen while the modal was open.
    Training(Main& g, std::string player, QObject* parent)
        : QObject(parent), game(g), id(std::move(player)), team(g.ravu.active_team) {}

    // The widgets of one skill. They belong to the panel, not to this struct; the guarded pointers
    // turn null when a widget is destroyed, hence the tests in refresh().
    struct Row {
        std::string skill;
        QPointer<QLabel> value, amount, limit;
        QPointer<MenuButton> minus, plus;
    };

    Main& game;
    std::string id;
    std::string team; // the active team at opening
    // Points chosen per skill but not yet bought. Nothing is spent until submit(); entries of 0
    // are normal, as reading with [] creates them.
    std::map<std::string, int> pending;
    std::vector<Row> rows;
    QPointer<QLabel> savings, status;
    QPointer<MenuButton> validate;

    int total() const {
        int t = 0;
        for (const auto& [k, v] : pending)
            t += v;
        return t;
    }
    // Read from the state at each call, never cached, so a balance changed elsewhere counts at the
    // next press or refresh.
    long long credits() const { return jr::int_part(jr::at(game.ravu.state, "credits"), 0); }
    bool same_team() const { return game.ravu.active_team == team; }

    // Checks the limits itself and does not rely on the button being greyed. With 3 credits and 2
    // + 1 points pending, total() is 3, so a further plus changes nothing. A minus has no team or
    // credit condition, and stops at 0.
    void add(const std::string& skill, int delta) {
        int& n = pending[skill];
        if (delta > 0) {
            if (total() < credits() && n < game.ravu.training_remaining(id, skill) && same_team()) ++n;
        } else if (n > 0) {
            --n;
        }
        refresh();
    }

    // Recomputes the texts and button states from the pending points and the live state; call it
    // after a change to either. With 10 credits and 3 points it shows 3 to invest and 7 left.
    void refresh() {
        Ravu& ravu = game.ravu;
        const int t = total();
        const long long c = credits();
        const bool same = same_team();
        if (savings) savings->setText(QStringLiteral("%1 CRÉDITS EN ÉPARGNE").arg(c));
        if (status)
            status->setText(
                QStringLiteral("À investir : %1 crédits\nAprès validation : %2 crédits").arg(t).arg(c - t));
        // The total is compared again with the credits because they may have dropped since the
        // points were chosen.
        if (validate) ScreenCards::available(validate, t > 0 && t <= c && same);
        // One arm is a temporary, so this reference holds a copy of the record, which lives until
        // the end of the method. An unknown player gets an empty object.
        const json& record = ravu.known(id) ? ravu.players[id] : json::object();
        for (Row& r : rows) {
            const int n = pending[r.skill];
            const long long v = jr::int_part(jr::at(record, r.skill), 50);
            // Does not include the pending points, which is why n is compared with it below.
            const int remaining = ravu.training_remaining(id, r.skill);
            // A skill at 62 with 3 points pending reads "62 → 65"; without any it reads "62".
            if (r.value)
                r.value->setText(n > 0 ? QStringLiteral("%1 → %2").arg(v).arg(v + n) : QString::number(v));
            if (r.amount) r.amount->setText(QStringLiteral("+%1").arg(n));
            if (r.minus) ScreenCards::available(r.minus, n > 0);
            if (r.plus) ScreenCards::available(r.plus, n < remaining && t < c && same);
            if (r.limit) {
                const long long done =
                    jr::int_part(jr::at(jr::at(jr::at(ravu.state, "training"), id), r.skill), 0);
                // With nothing left to train, the saved value picks the reason: 72 asks for a
                // higher league, 90 or more says the skill is at its maximum. Otherwise 4 points
                // done and 2 pending, with a limit of 10, read "6 / 10".
                if (remaining == 0 && v < 90)
                    r.limit->setText(QStringLiteral("Monte en ligue pour progresser."));
                else if (remaining == 0)
                    r.limit->setText(QStringLiteral("Compétence au maximum."));
                else
                    r.limit->setText(
                        QStringLiteral("Progression : %1 / %2").arg(done + n).arg(ravu.training_limit()));
            }
        }
    }

    // Buys the pending points in a single batch. They are cleared on success only; after a refusal
    // or a team change they stay, so the choice is not lost.
    void submit() {
        if (!same_team()) {
            game.toast("L’équipe a changé : rouvre sa fiche.");
            refresh();
            return;
        }
        json allocations = json::object();
        // Leaves out the zero entries that add() and refresh() create.
        for (const auto& [k, v] : pending)
            if (v > 0) allocations[k] = v;
        // Cleared first, so that the toast after a refusal cannot show the text of an earlier
        // error.
        game.ravu.error.clear();
        if (game.ravu.train_batch(id, allocations)) {
            pending.clear();
            game.toast("Compétences améliorées !");
        } else {
            game.toast(game.ravu.error);
        }
        refresh();
    }
};

} // namespace

TouchScroller* MobileProfiles::list_body(Main& game, QWidget* panel, double y, double height) {
    TouchScroller* s = game.touch_scroller(panel, QRectF(12, y, 402, height));
    s->setObjectName(QStringLiteral("TrainingList"));
    // Where the next row goes. row() reads and advances this property, so a list passed to it
    // should come from here.
    s->setProperty("bottom", 0.0);
    return s;
}

QWidget* MobileProfiles::row(Main& game, TouchScroller* list, double height) {
    const double y = list->property("bottom").toDouble();
    KitPanel* r = game.panel(list->content(), QRectF(24, y, COLUMN_W, height), QColor(0x13, 0x34, 0x43),
                             QColor(0x2e, 0x64, 0x77));
    StyleBox box = r->box();
    box.radius = 16;
    r->set_box(box);
    // The gap goes into the next position but not into the content size, so the list does not end
    // on empty space. With rows of 124, the first sits at 0 (content 124) and the second at 136
    // (content 260).
    list->setProperty("bottom", y + height + ROW_GAP);
    list->set_content_size(QSizeF(402, y + height));
    return r;
}

void MobileProfiles::train(Main& game, const std::string& id) {
    Ravu& ravu = game.ravu;
    // Tested before the modal opens, so a stale id leaves the screen as it is.
    if (!ravu.owns(id) || !ravu.known(id)) return;
    const json& p = ravu.players[id];
    QWidget* panel = game.mobile_modal(QStringLiteral("ENTRAÎNER · ") +
                                       QString::fromStdString(jr::text(jr::at(p, "nom"))));
    panel->setObjectName(QStringLiteral("TrainingModal"));
    // The title holds the player's name, which a label left on automatic format could read as rich
    // text. Runs before the other labels are added, so it touches just those the modal came with.
    for (QLabel* l : panel->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        l->setTextFormat(Qt::PlainText);
    // The panel owns the object. The button handlers hold a guarded pointer to it, so a press that
    // arrives after the panel is gone does nothing.
    auto* t = new Training(game, id, panel);
    QPointer<Training> state(t);
    t->savings = game.label(panel, QString(), QRectF(18, 80, 390, 28), 20, Main::GOLD, true);
    t->savings->setObjectName(QStringLiteral("TrainingSavings"));
    game.label(panel,
               QStringLiteral("LIGUE ") + QString::fromStdString(Progression::league_name(
                                              Progression::league_of(jr::at(ravu.state, "career")))),
               QRectF(18, 110, 390, 24), 16, Main::TEXT, true);
    game.paragraph(panel, QStringLiteral("1 crédit = +1 compétence.\nPrépare tes points, puis valide."),
                   QRectF(18, 138, 390, 46), 15, Main::MUTED);
    TouchScroller* list = list_body(game, panel, 190, 432);
    for (const auto& s : Progression::SKILLS) {
        // A string of its own, which the two handlers below copy to know their skill.
        const std::string skill = s.key;
        QWidget* r = row(game, list, ROW_H);
        r->setObjectName(QStringLiteral("TrainingRow"));
        r->setProperty("skill", QString::fromStdString(skill));
        Training::Row w;
        w.skill = skill;
        game.label(r, QString::fromUtf8(s.label), QRectF(14, 8, 326, 24), 17, Main::TEXT, true);
        game.label(r, HELP.at(skill), QRectF(14, 32, 326, 20), 13, Main::MUTED);
        w.value = game.label(r, QString(), QRectF(14, 62, 150, 26), 18, Main::TEXT, true);
        w.minus = game.button(r, QStringLiteral("−"), QRectF(170, 56, 52, 40), [state, skill] {
            if (state) state->add(skill, -1);
        });
        w.amount = game.label(r, QString(), QRectF(226, 62, 54, 26), 18, Main::GOLD, true);
        w.amount->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        w.plus = game.button(
            r, QStringLiteral("+"), QRectF(284, 56, 56, 40),
            [state, skill] {
                if (state) state->add(skill, +1);
            },
            true);
        // The sizes repeat those of the rectangles given above, 52 and 56 wide by 40 high.
        for (MenuButton* b : {w.minus.data(), w.plus.data()})
            game.compact_card_button(b, QSizeF(b == w.minus ? 52 : 56, 40));
        w.minus->setObjectName(QStringLiteral("TrainMinus"));
        w.plus->setObjectName(QStringLiteral("TrainPlus"));
        w.limit = game.label(r, QString(), QRectF(14, 100, 326, 20), 13, Main::MUTED);
        w.limit->setObjectName(QStringLiteral("TrainLimit"));
        t->rows.push_back(w);
    }
    t->status = game.paragraph(panel, QString(), QRectF(18, 630, 390, 48), 16, Main::TEXT);
    t->status->setObjectName(QStringLiteral("TrainingStatus"));
    t->validate = game.button(
        panel, QStringLiteral("VALIDER LES POINTS"), QRectF(18, 736, 390, 58),
        [state] {
            if (state) state->submit();
        },
        true);
    Main* g = &game;
    // Leaves without buying: pending points vanish with the modal. The club screen is rebuilt
    // after the close, so it shows the skills bought here; the cast gives null, and no rebuild,
    // when that screen is absent.
    game.button(panel, QStringLiteral("RETOUR AU VESTIAIRE"), QRectF(18, 802, 390, 58), [g] {
        g->defer([g] {
            g->close_modal();
            if (auto* ui = qobject_cast<RavuUi*>(g->ravu_ui.data())) ui->rebuild();
        });
    });
    // Must come last: the labels were created empty, and refresh() fills only the rows and
    // pointers already stored.
    t->refresh();
}

} // namespace velkora
