/*
 * Shows a grid of player cards, one per portrait case, when the "qa:portraits" action runs.
 * cards() supplies the captions and player records; show() first puts a test photo in the shared
 * photo table, then builds the cards, and finally asks the market service for photos. The
 * service's callback repaints the cards, so the sheet is usable before a photo arrives.
 */
#include "screens/portrait_sheet.h"

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPointer>

#include "online/photos/market_portraits.h"
#include "online/photos/photo_table.h"
#include "platform/qt/logical.h"
#include "shell/action_tag.h"
#include "shell/main.h"
#include "shell/match/player_card.h"
#include "shell/service_set.h"

namespace velkora {

using nlohmann::json;

namespace {
constexpr int COLUMNS = 4;
constexpr double LEFT = 22, TOP = 84, PITCH_X = 100, PITCH_Y = 150;
} // namespace

void PortraitSheet::install(Main& game) {
    Main* g = &game;
    ActionTag::set(&game, QStringLiteral("qa:portraits"), [g] { show(*g); });
}

// The caption is only printed under the card; the stats are what the card receives. Faces 5 and 6
// share a name and differ in the seed alone, so a difference between them comes from the seed.
json PortraitSheet::cards() {
    json list = json::array();
    auto add = [&](const char* caption, json stats) {
        list.push_back({{"caption", caption}, {"stats", stats}});
    };
    // Faces 0 to 7: the name rules, then the seed rule for 5, 6 and 7.
    add("Visage 0", {{"nom", "Léo Marchal"}});
    add("Visage 1", {{"nom", "Nina Roche"}});
    add("Visage 2", {{"nom", "Hugo Vidal"}});
    add("Visage 3", {{"nom", "Maya Rolland"}});
    add("Visage 4", {{"nom", "Eli Garnier"}});
    add("Visage 5", {{"nom", "Sam Perrin"}, {"portrait_seed", 3}});
    add("Visage 6", {{"nom", "Sam Perrin"}, {"portrait_seed", 4}});
    add("Visage 7", {{"nom", "Emma Brun"}, {"portrait_seed", 2}});
    for (int index : {0, 27, 119})
        list.push_back({{"caption", "Planche " + std::to_string(index)},
                        {"stats", {{"nom", "Joueur " + std::to_string(index)}, {"portrait_index", index}}}});
    add("Sans photo", {{"nom", "Théo Lenoir"}, {"real_player", true}, {"ravu_photo", ""}});
    add("Non partagé", {{"nom", "Inès Morel"}, {"real_player", true}, {"ravu_photo", CLUB_PHOTO}});
    add("Marché", {{"nom", "Jules Caron"},
                   {"real_player", true},
                   {"market_player", true},
                   {"market_available", true},
                   {"ravu_photo", MARKET_PHOTO}});
    return list;
}

void PortraitSheet::show(Main& game) {
    // A club photo the guard never confirmed: it must stay a silhouette.
    QImage club(PhotoTable::SIDE, PhotoTable::SIDE, QImage::Format_RGB32);
    // A flat magenta, easy to tell from a silhouette if a card did draw it.
    club.fill(QColor(0xc8, 0x1e, 0xc8));
    PhotoTable::photos()[CLUB_PHOTO] = club;
    // The table is shared and outlives the sheet, so a permission left from before is removed at
    // each opening. The photo itself stays in the table, which makes the missing permission the
    // thing under test.
    PhotoTable::team_allowed().erase(CLUB_PHOTO);

    QWidget* p = game.mobile_modal(QStringLiteral("PORTRAITS"));
    p->setObjectName(QStringLiteral("PortraitSheet"));
    const json list = cards();
    json market = json::array();
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Cards fill the rows from left to right: number 5 is in column 1 of row 1, at x 122 and y
        // 234.
        const double x = LEFT + static_cast<double>(i % COLUMNS) * PITCH_X;
        const double y = TOP + static_cast<double>(i / COLUMNS) * PITCH_Y;
        auto* card = new PlayerCard(list[i]["stats"], p);
        Logical::place(card, QRectF(x, y, PlayerCard::W, PlayerCard::H));
        card->show();
        game.label(p, QString::fromStdString(list[i]["caption"].get<std::string>()),
                   QRectF(x - 9, y + PlayerCard::H + 4, PlayerCard::W + 18, 22), 13, Main::MUTED)
            ->setAlignment(Qt::AlignCenter);
        // The records of all the cards go to the service, not just the market player's.
        market.push_back(list[i]["stats"]);
    }

    // The market photo comes from the game API's endpoint, as at start-up (test modes skip the
    // remote configuration, which otherwise makes the service).
    ServiceSet* services = game.online.get();
    // Without online services or their client the sheet stays open with what the cards can show by
    // themselves.
    if (!services || !services->client) return;
    // Made once and owned by the game, not by the modal, so it survives the sheet and is reused at
    // the next opening.
    if (!services->market) services->market = new MarketPortraits(&game);
    Main* g = &game;
    QPointer<QWidget> sheet(p);
    // The callback may come after the sheet was closed, hence the guarded pointer. It is set up
    // before refresh() asks for photos, so that no answer can arrive without it.
    services->market->setup(services->client, [g, sheet] {
        g->refresh_portraits();
        if (sheet)
            for (PlayerCard* c : sheet->findChildren<PlayerCard*>())
                c->update();
    });
    services->market->refresh(market);
}

} // namespace velkora
