#pragma once
// The equipment gallery: whose look to edit, a turning 3D figure dressed in it, the family and
// category pickers, the category's items as tiles, the detail line and the action button, and the
// page for a player's shirt name and number. Ownership, prices and equipment are the store's; the
// gallery previews, buys and equips through it. It is 390 logical units wide.
#include <QPointer>
#include <QWidget>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace velkora {

class EquipmentStage;
class Main;
class MenuButton;
class TouchScroller;
class WardrobePreview;

class EquipmentGallery : public QWidget {
    Q_OBJECT
public:
    static constexpr double WIDTH = 390;
    static constexpr double NOTICE_S = 3.5;

    EquipmentGallery(Main& game, QWidget* parent);
    ~EquipmentGallery() override;

    void setup(const std::string& initial_category = "kit", bool only_owned = false, double height = 730,
               const std::string& initial_player = "");
    void set_mode(bool inventory);
    // Ignores anything but the fifteen store categories and "identity".
    void show_category(const std::string& category);
    // `equip`: an owned item is equipped at once (a tile tap, an explicit item); without it the
    // item is only shown on the figure.
    void try_item(const std::string& id, bool equip = true);
    void populate(bool reset_scroll = true, bool auto_preview = true);
    void refresh();
    void buy();
    void choose_player(const std::string& id);
    void choose_family(const std::string& family);
    // Hands the shop frame's selector to the gallery, which keeps it on the mode.
    void set_mode_selector(QComboBox* selector);
    // Builds one figure in the club's look once per run, 0.7 s later, outside matches.
    static void warm_later(Main& game);
    static bool warmed();
    // Forgets the run's warm-up (tests start each case afresh).
    static void forget_warm_up();

    // The action button's text and state for an item (the table of the detail line).
    struct Action {
        QString text;
        bool enabled = false;
    };
    static Action action_for(bool selected, long long xp_required, long long xp, bool equipped, bool owned,
                             long long price, long long credits);

    Main& game;
    std::string player_id;
    std::string category = "kit";
    bool owned_only = false;
    std::string selected_id;
    nlohmann::json preview_outfit = nlohmann::json::object();
    std::map<std::string, std::string> preview_choices;
    std::map<std::string, std::string> family_choices;
    bool manual = false;
    long long shown_credits = -1;
    double height_ = 730;

    QPointer<EquipmentStage> stage;
    QPointer<WardrobePreview> view;
    QPointer<TouchScroller> scroll;
    QPointer<QComboBox> mode_selector, player_picker, family_picker, category_picker;
    QPointer<QLabel> wallet, hint, detail, notice;
    QPointer<MenuButton> action;
    QPointer<QLineEdit> name_field;
    QPointer<QSpinBox> number_field;
    QPointer<MenuButton> reset_button;
    struct Tile {
        std::string id;
        QPointer<MenuButton> button;
        QPointer<QLabel> price;
    };
    std::vector<Tile> tiles;

    // A toast that also shows on the gallery's own notice line (menu pages have none over a modal).
    void say(const std::string& text);
    // True when the figure stands in the stage.
    bool has_figure() const;
    // The frame callback: credits, turn, pose and framing.
    void on_frame(double dt);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void build_pickers();
    void fill_players();
    void fill_categories();
    void build_tiles();
    void build_identity();
    void apply_choices();
    void write_identity_preview();
    void save_identity();
    void reset_identity();
    void style_tile(MenuButton* tile, bool chosen);
    QWidget* open_modal_holding() const;
    std::vector<nlohmann::json> listed_items() const;
    nlohmann::json item(const std::string& id) const;
    std::string swatch_tint(const nlohmann::json& item) const;

    double grid_top_ = 0, grid_h_ = 0;
    double notice_until_ = 0;
    double clock_ = 0;
};

} // namespace velkora
