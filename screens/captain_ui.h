#pragma once
// The captain check button "CAPITAINE DE L’ÉQUIPE" of the club screens (the inline profile and
// the player sheet opened from the team tab).
#include <QRectF>
#include <string>

class QCheckBox;
class QWidget;

namespace velkora {

class Main;

// The club screen as the captain button sees it.
class CaptainHost {
public:
    virtual ~CaptainHost() = default;
    virtual Main& captain_game() = 0;
    // Shows the captain badge on the lineup and refreshes the home screen's captain image.
    virtual void refresh_captain_markers() = 0;
};

class CaptainUi {
public:
    // The check button for `player_id` at `rect`, added to `parent`.
    static QCheckBox* choice(CaptainHost& ui, QWidget* parent, const std::string& player_id,
                             const QRectF& rect);
};

} // namespace velkora
