// plan_probe FILE [--page N] [--corners x0,y0,x1,y1,x2,y2,x3,y3] [--no-known] [--plan OUT.png]
// Reads a plan image or PDF page as the workshop's import does and prints what it found as JSON:
// framing corners and rule, orientation side and score, obstacles and the plan fingerprint.
// With --corners the plan is framed by hand (rectify, detect, match) instead.
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <iostream>

#include "workshop/plan/layout_import.h"
#include "workshop/plan/plan_files.h"

using namespace velkora;

// Exits with 0 after printing the JSON, 1 when the image can't be read or the hand-given corners
// are refused, and 2 when no file is named. Errors go to stderr, so stdout holds nothing but the
// result.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    // Drops the program name, which would otherwise be taken for the file.
    args.removeFirst();
    QString file, plan_out;
    int page = 0;
    bool known = true;
    std::vector<PlanPoint> corners;
    // Options that take a value consume it with `++i`, so it isn't read again as an argument of
    // its own. Anything unmatched is the file, and the last one given wins.
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == "--page" && i + 1 < args.size()) {
            page = args[++i].toInt();
        } else if (a == "--corners" && i + 1 < args.size()) {
            const QStringList v = args[++i].split(',');
            // Numbers are read in pairs, and an odd one at the end is ignored: "1,2,3" gives the
            // single corner (1, 2).
            for (int k = 0; k + 1 < v.size(); k += 2)
                corners.push_back({v[k].toDouble(), v[k + 1].toDouble()});
        } else if (a == "--no-known") {
            known = false;
        } else if (a == "--plan" && i + 1 < args.size()) {
            plan_out = args[++i];
        } else {
            file = a;
        }
    }
    if (file.isEmpty()) {
        std::fprintf(stderr,
                     "usage: plan_probe FILE [--page N] [--corners ...] [--no-known] [--plan OUT.png]\n");
        return 2;
    }
    const RgbImage source = load_plan_source(file, page);
    if (source.empty()) {
        std::fprintf(stderr, "Image illisible : %s\n", file.toLocal8Bit().constData());
        return 1;
    }
    // With --no-known both branches below still run, but against an empty set of known plans.
    const KnownPlans plans = known ? LayoutImport::read_known() : KnownPlans{};
    json out;
    PlanDetection det;
    // Giving corners selects the manual path; both paths fill the same `det`, so the output code
    // at the end serves either.
    if (!corners.empty()) {
        const std::optional<RgbImage> plan = LayoutImport::rectify(source, corners);
        if (!plan) {
            std::fprintf(stderr, "Coins invalides.\n");
            return 1;
        }
        for (const DetectedObstacle& o : LayoutPlanDetector::detect(*plan).modules)
            det.modules.push_back(o.to_json());
        det = LayoutImport::match_known(*plan, std::move(det), plans);
        // The assignment above replaces the whole of `det`, so the image and the calibration flag
        // are set after it; set earlier, they would depend on what `match_known` returns.
        det.image = *plan;
        det.catalog_calibrated = true;
        out["rule"] = "manual";
    } else {
        ImportTrace trace;
        // The detection is the return value, while the framing details come back through `trace`.
        // That is why corners, turn, side and score appear in the JSON only on this path.
        det = LayoutImport::automatic(source, plans, {}, &trace);
        json c = json::array();
        for (const PlanPoint& p : trace.corners)
            c.push_back({p.x, p.y});
        out["corners"] = c;
        out["rule"] = trace.rule;
        out["turned"] = trace.turned;
        out["best_side"] = trace.best_side;
        out["best_score"] = trace.best_score;
    }
    out["source_size"] = {source.width, source.height};
    out["detection"] = det.to_json();
    // Saves the image held by the detection, not the source; on the manual path that is the
    // rectified plan.
    if (!plan_out.isEmpty() && !det.image.empty()) to_qimage(det.image).save(plan_out);
    std::cout << out.dump(1) << "\n";
    return 0;
}
