#pragma once
// "DÉFIS ET CADEAUX": the daily screen in the main object's phone modal. A first card while the
// state loads (or the sign-in invitation), then the gift, the week strip, the challenges, the
// day's matches and the colour coupons of the signed-in account.
#include <QColor>
#include <QRectF>
#include <QString>

#include <nlohmann/json.hpp>

class QWidget;

namespace velkora {

class LiveopsController;
class Main;
class KitPanel;

class DailyRewardsUi {
public:
    static void show(Main& game, LiveopsController& liveops);
    // A 12 px progress bar: maximum max(1, total), value count clamped to 0..total.
    static KitPanel* bar(Main& game, QWidget* parent, const QRectF& rect, long long count, long long total,
                         const QColor& fill);
    static double bar_share(long long count, long long total);
};

} // namespace velkora
