/*
 * Builds the result panel shown after a point or at the end of a match, and keeps the challenge
 * results behind it as JSON text in properties of the main object. summary drives the rest: it
 * settles the point, adds up the rows, then lays out its blocks from top to bottom at fixed
 * logical positions. settle keeps two records there, the last settled point under a match and
 * point key, and the running totals of the match, which match_totals reads back once the match is
 * over. The reward line depends on the PAID_KEY property instead, so that must be set before
 * summary runs.
 */
#include "shell/match/match_report.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QVariant>
#include <algorithm>

#include "engine/simulation.h"
#include "platform/qt/logical.h"
#include "ravu/achievements.h"
#include "shell/action_tag.h"
#include "shell/kit_panel.h"
#include "shell/main.h"
#include "shell/menu_button.h"

namespace velkora {

using nlohmann::json;

namespace {

// The neutral settlement, with both keys present. It stands in when there is no simulation, when
// nothing is to be settled, or when an answer is not an object.
json empty_settlement() {
    return {{"credits", 0}, {"unlocked", json::array()}};
}

int int_of(const json& v, int fallback = 0) {
    // A JSON number goes through double and is cut toward zero, so 2.9 gives 2. Null, a string or
    // another type gives the fallback, which lets a property that was never set count as 0
    // credits.
    return v.is_number() ? static_cast<int>(v.get<double>()) : fallback;
}

KitPanel* card(Main& game, QWidget* parent, const QRectF& rect, QColor fill, QColor border,
               double radius = 14) {
    // The box is read back from the new panel and changed, rather than built afresh, so that the
    // fields not assigned here keep what the panel gave them.
    KitPanel* p = game.panel(parent, rect, fill, border);
    StyleBox b = p->box();
    b.fill = fill;
    b.border = border;
    b.border_width = QMarginsF(2, 2, 2, 2);
    b.radius = radius;
    p->set_box(b);
    return p;
}

// Hands the label back, so that a call can wrap the label's creation and still keep the pointer.
QLabel* centred(QLabel* l) {
    l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return l;
}

} // namespace

// Measures at the current size and steps down by one until the text fits. From 17 with a minimum
// of 11, the sizes 17 to 12 are measured and 11 is then set unmeasured, so a text too long even
// for 11 still overflows. The label needs its text, size and box before this call.
void MatchReport::fit(QLabel* label, double min_size) {
    if (!label) return;
    const QRectF box = Logical::rect(label);
    const bool wrap = label->wordWrap();
    for (double size = Logical::font_size(label); size > min_size; size -= 1) {
        QFont f = label->font();
        // Qt accepts only a pixel size above zero, hence the floor of 1.
        f.setPixelSize(std::max(1, static_cast<int>(size)));
        const QFontMetricsF m(f);
        // The probe is as wide as the label but 10000 high, so wrapped text can grow downward
        // without limit and its height shows whether it fits. Unwrapped text shows its excess in
        // the width. The test below allows one unit of extra height.
        const QRectF need = m.boundingRect(QRectF(0, 0, box.width(), 10000),
                                           wrap ? Qt::TextWordWrap : Qt::TextSingleLine, label->text());
        if (need.width() <= box.width() && need.height() <= box.height() + 1) return;
        Logical::set_font_size(label, size - 1);
    }
}

json MatchReport::meta(const Main& game, const char* name) {
    const QVariant v = game.property(name);
    if (!v.isValid()) return nullptr;
    // Exceptions are turned off, so broken text comes back as a discarded value. The caller then
    // sees null, the same as for a property that was never set, and has to check the type before
    // use.
    const json j = json::parse(v.toString().toStdString(), nullptr, false);
    return j.is_discarded() ? json(nullptr) : j;
}

void MatchReport::set_meta(Main& game, const char* name, const json& value) {
    // Qt creates the property at run time if the class does not declare it. Because the value is
    // stored as text, each read gives a separate copy, and a changed value must be written back.
    game.setProperty(name, QString::fromStdString(value.dump()));
}

json MatchReport::settle(Main& game) {
    Simulation* s = game.engine_sim();
    if (!s) return empty_settlement();
    // The point just played: after a forfeit the simulation is already preparing the next one.
    const int point = s->point_history.empty() ? s->point_number : s->point_history.back().number;
    // For match "m7" and point 3 the key is "m7:3", so the same point number in another match does
    // not hit the cache.
    const std::string key = s->match_id + ":" + std::to_string(point);
    const json cached_key = meta(game, "challenge_result_key");
    // A repeated call for the same point leaves here, before the credits are added to the match
    // total a second time.
    if (cached_key.is_string() && cached_key.get<std::string>() == key) {
        const json cached = meta(game, "challenge_result");
        return cached.is_object() ? cached : empty_settlement();
    }
    // Test modes and the tutorial settle nothing.
    json settlement = empty_settlement();
    if (game.qa_mode.empty() && !game.help_mode)
        settlement = game.ravu.settle_challenges(s->match_id, history_to_json(s->point_history));
    // The lines below look keys up in the settlement, which needs an object.
    if (!settlement.is_object()) settlement = empty_settlement();
    // An error is shown but does not end the call: labels and credits that came in the same answer
    // still count.
    if (settlement.contains("error") && settlement["error"].is_string() &&
        !settlement["error"].get<std::string>().empty())
        game.toast(settlement["error"].get<std::string>());

    const json match = meta(game, "challenge_match_id");
    // The first settlement of a new match resets the totals before anything is added. Without
    // this, the labels and credits of the previous match would carry over.
    if (!match.is_string() || match.get<std::string>() != s->match_id) {
        set_meta(game, "challenge_match_id", s->match_id);
        set_meta(game, "challenge_match_unlocked", json::array());
        set_meta(game, "challenge_match_credits", 0);
    }
    json labels = meta(game, "challenge_match_unlocked");
    if (!labels.is_array()) labels = json::array();
    // The conditional yields a temporary copy, which the const reference keeps alive to the end of
    // the function.
    const json& unlocked = settlement.contains("unlocked") ? settlement["unlocked"] : json::array();
    if (unlocked.is_array())
        for (const json& l : unlocked)
            if (l.is_string() && std::find(labels.begin(), labels.end(), l) == labels.end())
                labels.push_back(l);
    set_meta(game, "challenge_match_unlocked", labels);
    // With 20 credits stored and 15 in this settlement, the match total becomes 35.
    set_meta(game, "challenge_match_credits",
             int_of(meta(game, "challenge_match_credits")) + int_of(settlement.value("credits", json(0))));
    // These two writes close the point: the next call with the same key returns the stored
    // settlement from the top of the function.
    set_meta(game, "challenge_result_key", key);
    set_meta(game, "challenge_result", settlement);
    return settlement;
}

QString MatchReport::reward_line(const Main& game, const Simulation& sim) {
    const json paid = meta(game, PAID_KEY);
    // A reward recorded under another match's id counts as no reward, and so does a simulation
    // without a match id.
    if (!paid.is_object() || sim.match_id.empty() || paid.value("id", json()) != json(sim.match_id)) {
        // Outside test modes a reward is due: its failed save is said, and retried at the next opening.
        if (game.qa_mode.empty()) return QStringLiteral("Récompense non enregistrée : elle sera réessayée.");
        return {};
    }
    const int credits = int_of(paid.value("credits", json(0)));
    const int xp = int_of(paid.value("xp", json(0)));
    QString credit;
    // Zero credits leave the XP part alone: 0 and 40 give "+40 XP POUR LE RAVU", while 3 and 40
    // give "+3 CRÉDITS · +40 XP POUR LE RAVU".
    if (credits == 1)
        credit = QStringLiteral("+1 CRÉDIT · ");
    else if (credits > 1)
        credit = QStringLiteral("+%1 CRÉDITS · ").arg(credits);
    return credit + QStringLiteral("+%1 XP POUR LE RAVU").arg(xp);
}

// Reads the stored totals without checking which match they belong to. settle has to run first for
// the current match, as it does in summary, since it is what resets them.
json MatchReport::match_totals(const Main& game) {
    json labels = meta(game, "challenge_match_unlocked");
    return {{"unlocked", labels.is_array() ? labels : json::array()},
            {"credits", int_of(meta(game, "challenge_match_credits"))}};
}

std::vector<PointPlayerRow> MatchReport::rows(const Simulation& sim, bool over) {
    return PointReport::aggregate(sim, 0, over);
}

int MatchReport::point_winner(const Simulation& sim) {
    // Before the first point the phase is also "prep" but the history is empty, so the
    // simulation's own winner is used.
    if (sim.phase == "prep" && !sim.point_history.empty()) return sim.point_history.back().winner;
    return sim.winner;
}

QString MatchReport::headline(const Simulation& sim, bool over) {
    const int w = point_winner(sim);
    if (w == 0) return QStringLiteral("VICTOIRE !");
    // The draw at the match's end is tested before the plain undecided point, which would
    // otherwise take it. summary compares the result with "NO POINT" to choose the font size, so
    // that text must stay the same in both places.
    if (over && w < 0) return QStringLiteral("MATCH NUL");
    if (w < 0) return QStringLiteral("NO POINT");
    if (!over) return QStringLiteral("PROCHAIN POINT !");
    return QStringLiteral("ON REVIENT PLUS FORTS");
}

int MatchReport::player_in_view(const std::vector<PointPlayerRow>& rows) {
    int best = -1;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (best < 0 || rows[i].hits > rows[static_cast<std::size_t>(best)].hits) best = static_cast<int>(i);
    return best;
}

void MatchReport::summary(Main& game, QWidget* panel, bool over) {
    Simulation* s = game.engine_sim();
    if (!s || !panel) return;
    // Settling comes first because the challenge block further down reads the totals that this
    // call brings up to date.
    const json settlement = settle(game);
    const std::vector<PointPlayerRow> list = rows(*s, over);
    int hits = 0, shots = 0, decisive = 0;
    long long distance = 0;
    for (const PointPlayerRow& r : list) {
        hits += r.hits;
        shots += r.shots;
        decisive += r.decisive;
        distance += r.distance_cm;
    }
    const int view = player_in_view(list);
    const QString view_name = view >= 0 ? QString::fromStdString(list[static_cast<std::size_t>(view)].name)
                                        : QStringLiteral("Le collectif");
    // The -1 for an empty list is raised to 0 where the text is built.
    const int view_hits = view >= 0 ? list[static_cast<std::size_t>(view)].hits : -1;
    const int winner = point_winner(*s);

    // Headline.
    const QString head = headline(*s, over);
    QLabel* h = game.label(panel, head, QRectF(18, 73, 390, 52), head == QStringLiteral("NO POINT") ? 42 : 27,
                           Main::GOLD, true);
    h->setObjectName(QStringLiteral("ReportHeadline"));
    h->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

    // Score tiles.
    const struct {
        double x;
        QColor fill, border;
        const char* caption;
        int side;
    } tiles[2] = {{18, QColor(0xe1, 0xf1, 0xf8), QColor(0x90, 0xb8, 0xcb), "TON ÉQUIPE", 0},
                  {219, QColor(0xf9, 0xe8, 0xdc), QColor(0xe3, 0xb8, 0x8e), "ADVERSAIRE", 1}};
    for (const auto& t : tiles) {
        KitPanel* tile = card(game, panel, QRectF(t.x, 130, 189, 123), t.fill, t.border, 16);
        centred(
            game.label(tile, QString::fromUtf8(t.caption), QRectF(12, 9, 165, 22), 14, Main::MUTED, true));
        QLabel* score = centred(game.label(tile, QString::number(s->score[static_cast<std::size_t>(t.side)]),
                                           QRectF(12, 31, 165, 54), 44, Main::TEXT, true));
        score->setObjectName(t.side == 0 ? QStringLiteral("ReportScoreOwn")
                                         : QStringLiteral("ReportScoreOther"));
        QLabel* name =
            centred(game.label(tile, QString::fromStdString(s->team_names[static_cast<std::size_t>(t.side)]),
                               QRectF(12, 91, 165, 24), 17, Main::TEXT, true));
        // Qt would otherwise guess the format and could read markup in a team name as rich text.
        name->setTextFormat(Qt::PlainText);
        fit(name, 11);
    }

    // Reason.
    const QString reason = (winner < 0 && !over) ? QStringLiteral("Score inchangé. On joue le point suivant.")
                                                 : QString::fromStdString(s->reason);
    QLabel* why = game.paragraph(panel, reason, QRectF(18, 266, 390, 46), 18, Main::MUTED);
    why->setObjectName(QStringLiteral("ReportReason"));
    why->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    fit(why, 12);

    // Team statistics.
    const struct {
        QString value;
        const char* name;
    } stats[3] = {{QString::number(hits), "ÉLIMINATIONS"},
                  {QString::asprintf("%.0f m", static_cast<double>(distance) / 100.0), "DISTANCE"},
                  {QString::number(decisive), "PERCÉES"}};
    for (int i = 0; i < 3; ++i) {
        KitPanel* c =
            card(game, panel, QRectF(18 + 133 * i, 324, 124, 87), Qt::white, QColor(0xb1, 0xcb, 0xd8));
        centred(game.label(c, stats[i].value, QRectF(10, 7, 104, 39), 29, Main::TEXT, true))
            ->setObjectName(QStringLiteral("ReportStat%1").arg(i));
        centred(
            game.label(c, QString::fromUtf8(stats[i].name), QRectF(10, 51, 104, 24), 12, Main::MUTED, true));
    }

    // Player in view.
    KitPanel* star =
        card(game, panel, QRectF(18, 427, 390, 85), QColor(0xff, 0xf0, 0xd0), QColor(0xe6, 0xbc, 0x75));
    game.label(star, QStringLiteral("JOUEUR EN VUE"), QRectF(14, 7, 362, 23), 14, Main::GOLD, true);
    QLabel* who =
        game.label(star, view_name + QStringLiteral(" · %1 éliminations").arg(std::max(0, view_hits)),
                   QRectF(14, 36, 362, 32), 22, Main::TEXT, true);
    who->setObjectName(QStringLiteral("ReportPlayer"));
    who->setTextFormat(Qt::PlainText);
    fit(who, 14);

    // Credit and XP, or paint and survivors.
    QLabel* line = nullptr;
    // While the match goes on the reward stays empty, so the line shows paint and survivors. The
    // same happens at the end when reward_line returns nothing.
    const QString reward = over ? reward_line(game, *s) : QString();
    if (!reward.isEmpty()) {
        line = game.label(panel, reward, QRectF(18, 528, 390, 29), 21, Main::GOLD, true);
    } else {
        // The record of the finished point is preferred, because the simulation may already be
        // preparing the next one and its live count would then describe that point.
        const int alive = s->point_history.empty() ? s->alive_count(0) : s->point_history.back().alive[0];
        line = game.label(panel, QStringLiteral("%1 billes · %2 joueurs encore en vie").arg(shots).arg(alive),
                          QRectF(18, 528, 390, 29), 20, Main::TEAL, true);
    }
    line->setObjectName(QStringLiteral("ReportLine"));
    fit(line, 13);
    line->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    // Challenges reached.
    const json totals = over ? match_totals(game) : settlement;
    const json labels =
        totals.contains("unlocked") && totals["unlocked"].is_array() ? totals["unlocked"] : json::array();
    const int credits = int_of(totals.value("credits", json(0)));
    if (!labels.empty()) {
        KitPanel* banner =
            card(game, panel, QRectF(18, 562, 390, 71), QColor(0xff, 0xf0, 0xcf), QColor(0xe8, 0xa6, 0x3d));
        banner->setObjectName(QStringLiteral("ReportChallenges"));
        const QString title =
            (labels.size() == 1 ? QStringLiteral("DÉFI ATTEINT") : QStringLiteral("DÉFIS ATTEINTS")) +
            QStringLiteral(" · +%1 CRÉDITS").arg(credits);
        game.label(banner, title, QRectF(12, 4, 366, 24), 19, Main::GOLD, true);
        // This point's settlement may hold an entry that is not a string; it gives an empty text
        // instead of an exception.
        auto text = [&](std::size_t i) {
            return labels[i].is_string() ? QString::fromStdString(labels[i].get<std::string>()) : QString();
        };
        QString body;
        // One or two labels are written out in full. With more, the first is named and the rest
        // counted: four labels give the first one and "+3 autres défis".
        if (labels.size() == 1)
            body = text(0);
        else if (labels.size() == 2)
            body = text(0) + QLatin1Char('\n') + text(1);
        else
            body = text(0) + QLatin1Char('\n') +
                   QStringLiteral("+%1 autres défis · voir DÉFIS").arg(static_cast<int>(labels.size()) - 1);
        QLabel* l = game.label(banner, body, QRectF(12, 30, 366, 39), 16, Main::TEXT);
        l->setObjectName(QStringLiteral("ReportChallengeLabels"));
    } else {
        QLabel* l = game.label(panel, QStringLiteral("Chaque point compte pour tes défis."),
                               QRectF(18, 575, 390, 30), 19, Main::TEAL, true);
        l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }

    // The per-player report and the challenges.
    Main* g = &game;
    MenuButton* b = game.button(panel, QStringLiteral("BILAN DES JOUEURS"), QRectF(18, 641, 230, 51),
                                [g, over] { g->defer([g, over] { MatchReport::details(*g, over); }); });
    Logical::set_font_size(b, 16);
    MenuButton* d = game.button(panel, QStringLiteral("DÉFIS"), QRectF(258, 641, 150, 51),
                                [g] { g->defer([g] { MatchReport::challenges(*g); }); });
    // Uses the same key that challenges opens, so the button is disabled where no such screen is
    // registered.
    d->setEnabled(game.has_opener("tactical_challenges"));
    Logical::set_font_size(d, 16);
}

} // namespace velkora
