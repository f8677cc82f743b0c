#pragma once
// A miniature of a layout: the 36 x 45 m field seen from above with the local side's end at the
// bottom, its obstacles drawn by type, and optionally the players of a running point. Not
// editable; it ignores the pointer.
#include <QWidget>
#include <vector>

#include <nlohmann/json.hpp>

namespace velkora {

class LayoutThumbnail : public QWidget {
    Q_OBJECT
public:
    struct Dot {
        double x = 0, y = 0; // field metres
        int team = 0;
        bool alive = true;
        bool selected = false;
    };

    explicit LayoutThumbnail(QWidget* parent = nullptr);

    // The layout's obstacle list (its `modules`).
    void set_modules(const nlohmann::json& modules);
    void set_players(std::vector<Dot> players);
    const nlohmann::json& modules() const { return modules_; }

    // The field rectangle inside the widget (pixels), keeping the field's proportions.
    QRectF field_rect() const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    nlohmann::json modules_ = nlohmann::json::array();
    std::vector<Dot> players_;
};

} // namespace velkora
