/*
 * Turns a picture of a field layout into a list of obstacles. automatic() lays a landscape copy of
 * the picture out as a flat plan by trying several corner rules until rectify() accepts one, turns
 * the plan so that its strongest red side is on the right, runs the detector, and lets
 * match_known() swap the detected modules for those of a confirmed layout that looks the same.
 * Corners keep one order throughout: bottom left, bottom right, top right, top left. Cancellation
 * is checked between stages and discards partial results.
 */
#include "workshop/plan/layout_import.h"

#include <algorithm>
#include <cmath>

#include "engine/data.h"
#include "engine/layout_store.h"
#include "engine/storage.h"
#include "platform/files/save_file.h"

namespace velkora {

namespace {

// The weights sum to 1, so the result stays in the range of the channels.
double luminance(const Rgb& c) {
    return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
}
// The floor on green keeps near-black pixels out, where the ratios alone would react to noise.
bool field_green(const Rgb& c) {
    return c.g > 0.2 && c.g > 1.12 * c.r && c.g > 1.3 * c.b;
}
bool orientation_red(const Rgb& c) {
    return c.r > 0.28 && c.r > 1.5 * c.g && c.r > 1.25 * c.b;
}

// The sign tells which way b turns from a, and the size is the area they span; rectify() uses
// both.
double cross(PlanPoint a, PlanPoint b) {
    return a.x * b.y - a.y * b.x;
}

struct Row {
    double left, y, right;
};

json parse_file(const std::filesystem::path& path) {
    std::string text;
    if (!files::read_text(path, text, LayoutStore::MAX_CATALOG_BYTES)) return json();
    // Malformed text gives a discarded value and an unreadable file gives null, so callers test
    // is_object() before use.
    return json::parse(text, nullptr, false);
}

bool stopped(const ImportControl& control, ImportStage stage) {
    // The flag is read before the callback, so a cancelled run reports no further stage, and again
    // after it, since the callback itself may cancel.
    if (control.cancel && control.cancel->load()) return true;
    if (control.progress) control.progress(stage);
    return control.cancel && control.cancel->load();
}

// Corner candidates in sample pixels, by framing rule, in the order they are tried.
std::vector<std::pair<std::string, std::vector<PlanPoint>>>
framings(const RgbImage& sample, const PlanRect& grid, double gx, double gy) {
    const int w = sample.width, h = sample.height;
    std::vector<std::pair<std::string, std::vector<PlanPoint>>> out;
    if (!grid.empty()) {
        // The grid is measured on the full picture, while the other rules work in sample pixels,
        // so it is scaled down here and automatic() scales all rules back up alike.
        const double l = grid.x * gx, r = (grid.x + grid.width) * gx, t = grid.y * gy,
                     b = (grid.y + grid.height) * gy;
        out.push_back({"grid", {{l, b}, {r, b}, {r, t}, {l, t}}});
    }
    std::vector<Row> green, white;
    for (int y = 0; y < h; ++y) {
        int lo = -1, hi = -1;
        for (int x = 0; x < w; ++x)
            if (field_green(rgb_at(sample, x, y))) {
                if (lo < 0) lo = x;
                hi = x;
            }
        // A row counts as field only if its outermost green pixels are more than a quarter of the
        // width apart, which drops rows with small green details.
        if (lo >= 0 && hi - lo > w * 0.25) green.push_back({double(lo), double(y), double(hi)});
        const int c = w / 2;
        const Rgb centre = rgb_at(sample, c, y);
        // The second rule needs a bright centre pixel and walks outwards from it until the picture
        // turns dark.
        if (std::min({centre.r, centre.g, centre.b}) < 0.5) continue;
        int l = c, r = c;
        while (l > 0 && luminance(rgb_at(sample, l, y)) > 0.15)
            --l;
        while (r < w - 1 && luminance(rgb_at(sample, r, y)) > 0.15)
            ++r;
        // Both walks must stop at least six pixels from the picture's edge, so a row with no dark
        // border is left out, as is one spanning 40 percent of the width or less.
        if (l > 5 && r < w - 6 && r - l > w * 0.4) white.push_back({double(l), double(y), double(r)});
    }
    const std::size_t n = green.size();
    if (n > h * 0.35) {
        // The third row from each end is used, so one or two stray green rows do not move the top
        // or bottom edge.
        const double top = green[std::min<std::size_t>(2, n - 1)].y;
        const double bottom = green[n >= 3 ? n - 3 : 0].y;
        // The ends of the field are left out of the line fit: of 200 green rows, 30 to 159 are
        // used.
        const std::size_t from = static_cast<std::size_t>(0.15 * n), to = static_cast<std::size_t>(0.8 * n);
        // x = a + b y over the middle rows, for the left ends and the right ends.
        auto fit = [&](bool left, double& a, double& b) {
            const double m = static_cast<double>(to > from ? to - from : 0);
            if (m < 2) return false;
            double sx = 0, sy = 0, sxy = 0, syy = 0;
            for (std::size_t i = from; i < to; ++i) {
                const double x = left ? green[i].left : green[i].right, y = green[i].y;
                sx += x, sy += y, sxy += x * y, syy += y * y;
            }
            // Least squares with x as a function of y, because the sides are close to vertical and
            // would have a huge slope the other way round. The negated test also rejects NaN.
            const double denom = syy - sy * sy / m;
            if (!(std::fabs(denom) > 1e-9)) return false;
            b = (sxy - sx * sy / m) / denom;
            a = (sx - b * sy) / m;
            return std::isfinite(a) && std::isfinite(b);
        };
        double la, lb, ra, rb;
        if (fit(true, la, lb) && fit(false, ra, rb))
            out.push_back({"green",
                           {{la + lb * bottom, bottom},
                            {ra + rb * bottom, bottom},
                            {ra + rb * top, top},
                            {la + lb * top, top}}});
    }
    if (white.size() > h * 0.35) {
        std::vector<double> lefts, rights;
        for (const Row& r : white)
            lefts.push_back(r.left), rights.push_back(r.right);
        std::sort(lefts.begin(), lefts.end());
        std::sort(rights.begin(), rights.end());
        // Medians ignore rows where the walk stopped at an obstacle or ran past the border. The
        // inset then moves inwards: ends at 40 and 320 give 9.8, so 49.8 and 310.2.
        double l = lefts[lefts.size() / 2], r = rights[rights.size() / 2];
        const double inset = 0.035 * (r - l);
        l += inset, r -= inset;
        const double span = white.back().y - white.front().y;
        const double t = white.front().y + 0.03 * span, b = white.back().y - 0.03 * span;
        out.push_back({"white", {{l, b}, {r, b}, {r, t}, {l, t}}});
    }
    // The whole sample comes last, as a fallback when the rules above found nothing or gave
    // corners that rectify() refused.
    out.push_back({"whole", {{0, h - 1.0}, {w - 1.0, h - 1.0}, {w - 1.0, 0}, {0, 0}}});
    return out;
}

} // namespace

json PlanDetection::to_json() const {
    json o = {{"modules", modules},
              {"image_fingerprint", image_fingerprint},
              {"orientation_certain", orientation_certain},
              {"catalog_calibrated", catalog_calibrated}};
    // The name is written only after a match, so a reader must accept its absence. The image and
    // the cancelled flag are not written.
    if (!known_name.empty()) o["known_name"] = known_name;
    return o;
}

// Needs four finite corners of a convex quadrilateral, in order around it; returns nothing for
// anything else.
std::optional<RgbImage> LayoutImport::rectify(const RgbImage& source, const std::vector<PlanPoint>& c) {
    if (c.size() != 4 || source.empty()) return std::nullopt;
    for (const PlanPoint& p : c)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
    double previous = 0;
    for (int i = 0; i < 4; ++i) {
        const PlanPoint a = c[i], b = c[(i + 1) % 4], d = c[(i + 2) % 4];
        // Cross product of two successive edges. A change of sign means a dented or self-crossing
        // outline, and a small value means nearly straight or tiny corners: a 3 by 3 square gives
        // 9 and is refused.
        const double t = cross({b.x - a.x, b.y - a.y}, {d.x - b.x, d.y - b.y});
        if (std::fabs(t) < 10) return std::nullopt;
        if (i > 0 && (t > 0) != (previous > 0)) return std::nullopt;
        previous = t;
    }
    // Plan position of each corner as a fraction, with v growing downwards: corner 0 is the bottom
    // left at (0, 1). The order of `c` therefore decides how the plan is turned.
    static constexpr double U[4] = {0, 1, 1, 0}, V[4] = {1, 1, 0, 0};
    // Two equations per corner for the eight unknowns of a perspective mapping whose ninth
    // coefficient is fixed at 1; column 8 holds the right-hand side.
    double m[8][9] = {};
    for (int k = 0; k < 4; ++k) {
        const double u = U[k], v = V[k], x = c[k].x, y = c[k].y;
        double* r0 = m[2 * k];
        double* r1 = m[2 * k + 1];
        r0[0] = u, r0[1] = v, r0[2] = 1, r0[6] = -u * x, r0[7] = -v * x, r0[8] = x;
        r1[3] = u, r1[4] = v, r1[5] = 1, r1[6] = -u * y, r1[7] = -v * y, r1[8] = y;
    }
    for (int col = 0; col < 8; ++col) {
        int pivot = col;
        // Taking the largest remaining entry as pivot limits rounding error and avoids dividing by
        // a zero on the diagonal. If even that entry is tiny or NaN, there is no usable solution.
        for (int r = col + 1; r < 8; ++r)
            if (std::fabs(m[r][col]) > std::fabs(m[pivot][col])) pivot = r;
        if (!(std::fabs(m[pivot][col]) >= 0.00001)) return std::nullopt;
        std::swap(m[pivot], m[col]);
        const double p = m[col][col];
        for (int j = col; j < 9; ++j)
            m[col][j] /= p;
        // Clearing the column in the rows above as well leaves the answers in column 8, with no
        // back substitution.
        for (int r = 0; r < 8; ++r) {
            if (r == col) continue;
            const double f = m[r][col];
            for (int j = col; j < 9; ++j)
                m[r][j] -= f * m[col][j];
        }
    }
    double h[8];
    for (int k = 0; k < 8; ++k)
        h[k] = m[k][8];
    RgbImage out(PLAN_W, PLAN_H);
    // The mapping runs from plan to source, so each plan pixel looks up its nearest source pixel
    // and stretching leaves no holes. Dividing by size minus one puts the outermost plan pixels
    // exactly on the corners.
    for (int y = 0; y < PLAN_H; ++y) {
        const double v = y / double(PLAN_H - 1);
        for (int x = 0; x < PLAN_W; ++x) {
            const double u = x / double(PLAN_W - 1);
            const double d = h[6] * u + h[7] * v + 1;
            if (std::fabs(d) < 0.00001) continue;
            const double sx = (h[0] * u + h[1] * v + h[2]) / d, sy = (h[3] * u + h[4] * v + h[5]) / d;
            if (!std::isfinite(sx) || !std::isfinite(sy)) continue;
            // Limiting the values first keeps the conversion to long in range; the second clamp
            // repeats the border pixel for points outside the source.
            const double cx = std::clamp(sx, -1e9, 1e9), cy = std::clamp(sy, -1e9, 1e9);
            const long px = std::clamp<long>(round_half_away(cx), 0, source.width - 1);
            const long py = std::clamp<long>(round_half_away(cy), 0, source.height - 1);
            const std::uint8_t* s = source.at(static_cast<int>(px), static_cast<int>(py));
            std::uint8_t* o = out.at(x, y);
            o[0] = s[0], o[1] = s[1], o[2] = s[2];
        }
    }
    return out;
}

// Longest red run along each side of the plan: 0 is right, 1 bottom, 2 left, 3 top. The splits at
// column 324 and row 405 are fixed numbers and do not follow the size of `plan`.
std::array<int, 4> LayoutImport::side_scores(const RgbImage& plan) {
    std::array<int, 4> score{0, 0, 0, 0};
    const int W = plan.width, H = plan.height;
    auto scan = [&](int count, int length, int half, int high_side, int low_side, auto pixel) {
        for (int a = 0; a < count; ++a) {
            // Lines in the middle band are ignored, so red near the centre does not speak for a
            // side: of 100 lines, 37 to 63 are skipped.
            if (a > 0.36 * count && a < 0.64 * count) continue;
            int& side = score[a > half ? high_side : low_side];
            int run = 0, gap = 0;
            for (int i = 0; i < length; ++i) {
                if (orientation_red(pixel(a, i))) {
                    ++run;
                    gap = 0;
                } else if (++gap > 3) {
                    run = 0;
                }
                side = std::max(side, run);
            }
        }
    };
    scan(W, H, 324, 0, 2, [&](int a, int i) { return rgb_at(plan, a, i); });
    scan(H, W, 405, 1, 3, [&](int a, int i) { return rgb_at(plan, i, a); });
    return score;
}

int LayoutImport::best_side(const std::array<int, 4>& scores) {
    int side = 0;
    // Ties go to the lowest index, so a plan without red gives side 0 and is not turned.
    for (int s = 1; s < 4; ++s)
        if (scores[s] > scores[side]) side = s;
    return side;
}

std::string LayoutImport::fingerprint(const RgbImage& image) {
    std::string out(FINGERPRINT_SIZE, '0');
    const int W = image.width, H = image.height;
    for (int row = 0; row < 40; ++row)
        for (int col = 0; col < 32; ++col) {
            // Integer bounds make neighbouring cells meet without gap or overlap, even when the
            // size does not divide evenly. The grid has 40 * 32 = 1280 cells, which
            // FINGERPRINT_SIZE has to cover.
            const int y0 = row * H / 40, y1 = (row + 1) * H / 40, x0 = col * W / 32, x1 = (col + 1) * W / 32;
            int count = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const Rgb c = rgb_at(image, x, y);
                    count += plan_red(c) || plan_blue(c);
                }
            // The share must exceed 12 percent: a 10 by 10 cell needs 13 coloured pixels. An empty
            // cell in a very small image stays '0'.
            if (count > 0.12 * (y1 - y0) * (x1 - x0)) out[row * 32 + col] = '1';
        }
    return out;
}

KnownPlans LayoutImport::read_known() {
    KnownPlans known;
    const json packed = parse_file(MatchData::resolve("data/layouts.json"));
    if (packed.is_object() && packed.contains("layouts") && packed["layouts"].is_array())
        for (const json& l : packed["layouts"])
            known.plans.push_back(l);
    // The downloaded catalogue is outside input: only valid layouts take part.
    const json cached = LayoutStore::read_catalog(Storage::folder() / "layouts-officiels.json");
    if (cached.is_object())
        for (const json& l : cached["layouts"])
            if (LayoutStore::validate(l).empty()) known.plans.push_back(l);
    const json calibration = parse_file(MatchData::resolve("data/layout-import-calibration.json"));
    if (calibration.is_object()) known.calibration = calibration;
    return known;
}

PlanDetection LayoutImport::match_known(const RgbImage& plan, PlanDetection detection) {
    // Reads the layout files on every call; the overload that takes KnownPlans spares that.
    return match_known(plan, std::move(detection), read_known());
}

PlanDetection LayoutImport::match_known(const RgbImage& plan, PlanDetection det, const KnownPlans& known) {
    det.image_fingerprint = fingerprint(plan);
    const std::string& print = det.image_fingerprint;
    std::vector<PlanPoint> anchors;
    // The detected centre is preferred to x and y, since calibration entries also list detected
    // centres and the pairing below compares the two.
    for (const json& o : det.modules) {
        const json* c = o.contains("detected_center") ? &o["detected_center"] : nullptr;
        if (c && c->is_array() && c->size() == 2 && (*c)[0].is_number() && (*c)[1].is_number())
            anchors.push_back({(*c)[0].get<double>(), (*c)[1].get<double>()});
        else
            anchors.push_back({o.value("x", 0.0), o.value("y", 0.0)});
    }
    double beat = 0.86;
    const json* best = nullptr;
    // Returning here still leaves the fingerprint set on the result.
    if (!known.plans.is_array()) return det;
    for (const json& p : known.plans) {
        if (!p.is_object() || !p.contains("image_fingerprint") || !p["image_fingerprint"].is_string())
            continue;
        const std::string ref = p["image_fingerprint"].get<std::string>();
        // The bit loop below indexes both strings with one counter, so their lengths must agree. A
        // layout without the confirmation flag is skipped.
        if (ref.size() != print.size() || p.value("reference_confirmed", json(false)) != json(true)) continue;
        if (!p.contains("modules") || !p["modules"].is_array()) continue;
        std::vector<PlanPoint> centres;
        for (const json& o : p["modules"])
            if (o.is_object() && !LayoutStore::is_base(o) && o.contains("x") && o["x"].is_number() &&
                o.contains("y") && o["y"].is_number())
                centres.push_back({o["x"].get<double>(), o["y"].get<double>()});
        const std::string id =
            p.value("id", json("")).is_string() ? p.value("id", std::string()) : std::string();
        if (known.calibration.is_object() && known.calibration.contains(id)) {
            const json& entry = known.calibration[id];
            // Calibrated centres replace the layout's own only if they were recorded for this same
            // fingerprint; an entry for another picture is ignored.
            if (entry.is_object() && entry.value("reference_fingerprint", json()) == json(ref) &&
                entry.contains("detected_centers") && entry["detected_centers"].is_array()) {
                centres.clear();
                for (const json& c : entry["detected_centers"])
                    if (c.is_array() && c.size() == 2 && c[0].is_number() && c[1].is_number())
                        centres.push_back({c[0].get<double>(), c[1].get<double>()});
            }
        }
        if (centres.size() != anchors.size()) continue;
        std::vector<bool> used(centres.size(), false);
        bool paired = true;
        // Each detected obstacle takes the nearest unused centre closer than 0.45. Together with
        // the equal counts this pairs them one to one, and a single obstacle without a partner
        // rules the layout out.
        for (const PlanPoint& a : anchors) {
            int nearest = -1;
            double dist = 0.45;
            for (std::size_t k = 0; k < centres.size(); ++k) {
                const double dk = std::hypot(centres[k].x - a.x, centres[k].y - a.y);
                if (!used[k] && dk < dist) nearest = static_cast<int>(k), dist = dk;
            }
            if (nearest < 0) {
                paired = false;
                break;
            }
            used[nearest] = true;
        }
        if (!paired) continue;
        int both = 0, either = 0;
        for (std::size_t k = 0; k < print.size(); ++k) {
            both += print[k] == '1' && ref[k] == '1';
            either += print[k] == '1' || ref[k] == '1';
        }
        // Share of cells set in both among cells set in either: 90 of 100 gives 0.9, above the
        // 0.86 needed. The max avoids 0 / 0, so two blank prints score 0 and do not match.
        const double similarity = both / double(std::max(1, either));
        // Because equality is accepted, the later layout wins a tie; read_known() puts the
        // downloaded ones after the packed ones.
        if (similarity >= beat) {
            beat = similarity;
            best = &p;
        }
    }
    if (best) {
        json modules = json::array();
        // The layout's modules replace the detected ones, without its bases, which were not
        // counted in the pairing either.
        for (const json& o : (*best)["modules"])
            if (o.is_object() && !LayoutStore::is_base(o)) modules.push_back(o);
        det.modules = std::move(modules);
        det.known_name = best->value("nom", json("")).is_string() ? best->value("nom", std::string()) : "";
    }
    return det;
}

PlanDetection LayoutImport::automatic(const RgbImage& source, const ImportControl& control,
                                      ImportTrace* trace) {
    return automatic(source, read_known(), control, trace);
}

PlanDetection LayoutImport::automatic(const RgbImage& input, const KnownPlans& known,
                                      const ImportControl& control, ImportTrace* trace) {
    PlanDetection det;
    det.orientation_certain = false;
    // On cancellation the result is reset, so callers get the cancelled flag and no half-filled
    // data.
    auto cancelled = [&](ImportStage stage) {
        if (!stopped(control, stage)) return false;
        det = PlanDetection{};
        det.orientation_certain = false;
        det.cancelled = true;
        return true;
    };
    if (input.width < 16 || input.height < 16) return det;
    if (cancelled(ImportStage::framing)) return det;
    const bool portrait = input.height > input.width;
    // The turned copy must outlive `source`, which refers to it for a portrait picture. From here
    // on corners are in pixels of the turned picture, not of `input`.
    const RgbImage turned = portrait ? turn_clockwise(input) : RgbImage{};
    const RgbImage& source = portrait ? turned : input;

    const PlanRect grid = LayoutPlanDetector::grid_bounds(source);
    const int sw = 360, sh = static_cast<int>(std::lround(360.0 * source.height / source.width));
    const RgbImage sample = resize_bilinear(source, sw, std::max(1, sh));
    // Computed from the real sample size, since rounding its height can make the two scales differ
    // slightly.
    const double gx = double(sample.width) / source.width, gy = double(sample.height) / source.height;

    if (cancelled(ImportStage::rectification)) return det;
    std::optional<RgbImage> plan;
    std::vector<PlanPoint> corners;
    std::string rule;
    for (auto& [name, sample_corners] : framings(sample, grid, gx, gy)) {
        corners.clear();
        for (const PlanPoint& p : sample_corners)
            corners.push_back({p.x / gx, p.y / gy});
        // The first framing that rectify() accepts is used; the remaining rules are not compared
        // with it.
        plan = rectify(source, corners);
        if (plan) {
            rule = name;
            break;
        }
    }
    if (!plan) return det;

    if (cancelled(ImportStage::orientation)) return det;
    const std::array<int, 4> scores = side_scores(*plan);
    const int side = best_side(scores);
    if (scores[side] > 25 && side != 0) {
        std::vector<PlanPoint> moved(4);
        // Shifting the corners brings the red side to the right: for side 1 the order becomes 3,
        // 0, 1, 2 and the old bottom edge ends up on the right. The + 4 is needed because % keeps
        // the minus sign.
        for (int i = 0; i < 4; ++i)
            moved[i] = corners[((i - side) % 4 + 4) % 4];
        // The source is sampled again instead of turning the finished plan, which keeps the plan's
        // size. If this fails, the first plan and its corners stay.
        if (std::optional<RgbImage> again = rectify(source, moved)) {
            plan = std::move(again);
            corners = moved;
        }
    }

    if (cancelled(ImportStage::detection)) return det;
    for (const DetectedObstacle& o : LayoutPlanDetector::detect(*plan).modules)
        det.modules.push_back(o.to_json());
    if (cancelled(ImportStage::matching)) return det;
    det = match_known(*plan, std::move(det), known);
    // The plan is moved out only now, because match_known() still reads its pixels.
    det.image = std::move(*plan);
    det.orientation_certain = scores[side] > 25;
    // Only the grid rule counts as calibrated; corners found by colour or taken from the whole
    // picture do not.
    det.catalog_calibrated = rule == "grid";
    if (trace) {
        trace->corners = corners;
        trace->rule = rule;
        trace->turned = portrait;
        trace->best_side = side;
        trace->best_score = scores[side];
    }
    return det;
}

} // namespace velkora
