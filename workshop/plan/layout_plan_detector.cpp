/*
 * Turns a rectified plan into typed obstacles in metres, and finds the printed grid that can frame
 * a raw source. Detection sorts pixels into red, blue and dark ink, erases long plain lines,
 * closes small gaps and groups what is left into components. A component is then tried as straight
 * red rails, next as a long cluster to be split by colour, and last as a single symbol judged by
 * its shape. Pixel indices are y * W + x throughout, so masks, components and boxes must share the
 * same W. Nothing is kept between calls.
 */
#include "workshop/plan/layout_plan_detector.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "workshop/plan/plan_footprint.h"

namespace velkora {

namespace {

// Field width and length in metres. On a 648 x 810 plan both scales come to 1/18 m per pixel, so
// 18 pixels are one metre on either axis.
constexpr double FIELD_W = 36.0, FIELD_L = 45.0;

// Both corners are inclusive. An empty list would leave x0 at 1 << 30 and x1 at -1, a negative
// width, so callers pass at least one pixel.
PixelBox box_of(const std::vector<int>& pixels, int W) {
    PixelBox b{1 << 30, 1 << 30, -1, -1};
    for (int i : pixels) {
        const int x = i % W, y = i / W;
        b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
        b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
    }
    return b;
}

// Rounds to the nearest quarter turn with halves going up: 45 gives 90 and -45 gives 0. The result
// is not wrapped, so -90 and 270 can both occur.
double snap(double v) {
    return std::floor(v / 90.0 + 0.5) * 90.0;
}

// Takes dy first, like atan2. Image y grows downwards, so a vector pointing up the plan gives -90.
double degrees(double dy, double dx) {
    return std::atan2(dy, dx) * 180.0 / std::numbers::pi;
}

// Components of `mask` restricted to `pixels`.
std::vector<PlanComponent> components_within(const std::vector<int>& pixels,
                                             const std::vector<std::uint8_t>& mask, int W, int H) {
    // Works on a fresh mask, so neighbours outside `pixels` cannot join. Pieces under 10 pixels
    // are lost in `components`.
    std::vector<std::uint8_t> sub(static_cast<std::size_t>(W) * H, 0);
    for (int i : pixels)
        if (mask[i]) sub[i] = 1;
    return LayoutPlanDetector::components(sub, W, H);
}

// Takes the upper of the two middle values when the count is even. The list must not be empty;
// callers check this first.
double median_at_half(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One pass of the grid search over lines of `count` lines, each `length` pixels long.
// `grey(line, i)` tells whether pixel i of a line is grey. Returns {first, last}, or nothing without a grid.
template <class Grey> std::vector<double> grid_lines(int count, int length, Grey grey) {
    // Finds line centres, estimates their usual spacing, then keeps the largest subset that fits
    // one regular lattice.
    std::vector<double> positions;
    int first = -1, last = -1;
    for (int a = 0; a < count; ++a) {
        int n = 0;
        for (int i = 0; i < length; ++i)
            n += grey(a, i) ? 1 : 0;
        // A line counts as printed when more than half of its pixels are grey, which symbols and
        // text seldom reach.
        if (n * 2 <= length) continue;
        // Hits up to two pixels apart belong to one thick or broken line: hits at 10, 11 and 13
        // give the single position 11.5.
        if (first >= 0 && a <= last + 2) {
            last = a;
            continue;
        }
        if (first >= 0) positions.push_back((first + last) / 2.0);
        first = last = a;
    }
    if (first >= 0) positions.push_back((first + last) / 2.0);
    if (positions.size() < 8) return {};
    std::vector<double> diffs;
    // Gaps of at most 2% of the extent are left out, so that double lines do not pull the median
    // spacing down.
    for (std::size_t i = 1; i < positions.size(); ++i)
        if (positions[i] - positions[i - 1] > 0.02 * count) diffs.push_back(positions[i] - positions[i - 1]);
    if (diffs.empty()) return {};
    const double step = median_at_half(diffs);
    std::vector<double> best;
    // Tries each position as the lattice origin and keeps those within 3.5 pixels of a whole
    // number of steps. With step 20 and origin 100, 143 stays (3 off) and 150 goes (10 off). On a
    // tie the earliest origin wins.
    for (double s : positions) {
        std::vector<double> set;
        for (double p : positions) {
            const double k = (p - s) / step;
            if (std::fabs(k - std::round(k)) * step < 3.5) set.push_back(p);
        }
        if (set.size() > best.size()) best = std::move(set);
    }
    // Drops outer lines whose gap to the next one is more than 2.5 pixels off the step, such as a
    // page border, but does not go below eight lines.
    while (best.size() > 8 && std::fabs(best[1] - best[0] - step) > 2.5)
        best.erase(best.begin());
    while (best.size() > 8 && std::fabs(best[best.size() - 1] - best[best.size() - 2] - step) > 2.5)
        best.pop_back();
    // The lattice must span at least 55% of the extent; a smaller one may be a table or legend
    // rather than the field.
    if (best.size() < 8 || best.back() - best.front() < 0.55 * count) return {};
    return {best.front(), best.back()};
}

} // namespace

// The centre and source keys are written only after a triangle fit, so readers must treat them as
// optional.
json DetectedObstacle::to_json() const {
    json o = {{"id", id}, {"type", type},   {"x", x},
              {"y", y},   {"w", w},         {"d", d},
              {"h", h},   {"angle", angle}, {"detected_bounds", {bounds_w, bounds_h}}};
    if (has_detected_center) {
        o["detected_center"] = {detected_center_x, detected_center_y};
        o["footprint_source"] = footprint_source;
        o["height_source"] = height_source;
    }
    return o;
}

std::vector<PlanComponent> LayoutPlanDetector::components(const std::vector<std::uint8_t>& mask, int W,
                                                          int H) {
    std::vector<PlanComponent> out;
    const std::size_t n = static_cast<std::size_t>(W) * H;
    if (W <= 0 || H <= 0 || mask.size() < n) return out;
    std::vector<std::uint8_t> seen(n, 0);
    std::vector<int> queue;
    // Breadth-first fill from each unvisited pixel. The queue is not popped; `head` walks along
    // it, so at the end it holds the whole component.
    for (std::size_t start = 0; start < n; ++start) {
        if (!mask[start] || seen[start]) continue;
        queue.clear();
        queue.push_back(static_cast<int>(start));
        // Pixels are marked when queued, not when visited, so that two neighbours cannot add the
        // same one twice.
        seen[start] = 1;
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const int i = queue[head], x = i % W, y = i / W;
            // -1 stands for a neighbour beyond the edge. Without the x tests, the last pixel of a
            // row would connect to the first of the next.
            const int next[4] = {x > 0 ? i - 1 : -1, x < W - 1 ? i + 1 : -1, y > 0 ? i - W : -1,
                                 y < H - 1 ? i + W : -1};
            for (int j : next)
                if (j >= 0 && mask[j] && !seen[j]) {
                    seen[j] = 1;
                    queue.push_back(j);
                }
        }
        if (queue.size() < 10) continue;
        PlanComponent c;
        c.pixels = queue;
        c.box = box_of(c.pixels, W);
        out.push_back(std::move(c));
    }
    return out;
}

ShapeMetrics LayoutPlanDetector::shape_metrics(const std::vector<int>& pixels, const PixelBox& box, int W) {
    ShapeMetrics m;
    if (pixels.empty()) return m;
    std::vector<PlanPoint> pts;
    pts.reserve(pixels.size());
    double mx = 0, my = 0;
    for (int i : pixels) {
        pts.push_back({static_cast<double>(i % W), static_cast<double>(i / W)});
        mx += i % W, my += i / W;
    }
    const double n = static_cast<double>(pixels.size());
    mx /= n, my /= n;
    const std::vector<PlanPoint> hull = convex_hull(pts);
    double twice = 0, perimeter = 0;
    for (std::size_t k = 0; k < hull.size(); ++k) {
        const PlanPoint &a = hull[k], &b = hull[(k + 1) % hull.size()];
        twice += a.x * b.y - a.y * b.x;
        perimeter += std::hypot(b.x - a.x, b.y - a.y);
    }
    // The hull runs through pixel centres and so misses half a pixel all round; half the perimeter
    // plus one restores it. A full 10 x 10 square gives 81 + 18 + 1 = 100, hence solidity 1.
    const double area = std::fabs(twice) / 2 + perimeter / 2 + 1;
    const double bw = box.width(), bh = box.height();
    m.solidity = n / std::max(1.0, area);
    m.fill = n / std::max(1.0, bw * bh);
    // Centroid offset from the box centre as a fraction of the box. It is near 0 for symmetric
    // shapes and about 1/6 towards the base for an upright triangle.
    m.offset_x = (mx - (box.x0 + box.x1) / 2.0) / bw;
    m.offset_y = (my - (box.y0 + box.y1) / 2.0) / bh;
    return m;
}

// Measures a component in metres and picks its type from `forced` or from box fill and
// proportions. "beam" is only a request for a tilted fit: the result leaves as "snake".
DetectedObstacle LayoutPlanDetector::module_from(const PlanComponent& part, int W, int H,
                                                 const std::string& forced, double height) {
    const double sx = FIELD_W / W, sy = FIELD_L / H;
    const PixelBox& b = part.box;
    const double bw = b.width() * sx, bh = b.height() * sy;
    const double n = static_cast<double>(part.pixels.size());
    const double fill = n / std::max(1.0, static_cast<double>(b.width()) * b.height());
    DetectedObstacle o;
    o.x = (b.x0 + b.x1) / 2.0 * sx;
    o.y = (b.y0 + b.y1) / 2.0 * sy;
    o.w = bw;
    o.d = bh;
    o.h = height;
    o.bounds_w = bw;
    o.bounds_h = bh;
    const double larger = std::max(bw, bh), smaller = std::max(1e-9, std::min(bw, bh));
    if (forced.empty()) {
        // A triangle fills about half of its box and a disc about 0.785, so low fill means
        // "dorito", high fill or a long box means "box", and the rest is "cylindre".
        if (fill < 0.65 && larger > 0.8) {
            o.type = "dorito";
            o.h = 2.1;
        } else if (larger / smaller > 1.7 || fill > 0.86) {
            o.type = "box";
        } else {
            o.type = "cylindre";
        }
    } else {
        o.type = forced;
    }
    if (o.type == "dorito") {
        double mx = 0, my = 0;
        for (int i : part.pixels)
            mx += i % W, my += i / W;
        mx /= std::max(1.0, n), my /= std::max(1.0, n);
        // The centroid lies towards the base, so the vector from it to the box centre points at
        // the tip. A tip towards the top gives -90 + 90 = 0, one to the right gives 90. Offsets up
        // to 0.3 pixel are too small to trust and give 0.
        const double tx = (b.x0 + b.x1) / 2.0 - mx, ty = (b.y0 + b.y1) / 2.0 - my;
        o.angle = std::hypot(tx, ty) > 0.3 ? snap(degrees(ty, tx) + 90.0) : 0.0;
    }
    if (o.type == "beam") {
        double mx = 0, my = 0;
        for (int i : part.pixels)
            mx += (i % W) * sx, my += (i / W) * sy;
        mx /= std::max(1.0, n), my /= std::max(1.0, n);
        // Second moments in metres give the main axis and the spread along and across it, so a
        // slanted beam is measured along its own length and not by its box.
        double xx = 0, yy = 0, xy = 0;
        for (int i : part.pixels) {
            const double dx = (i % W) * sx - mx, dy = (i / W) * sy - my;
            xx += dx * dx, yy += dy * dy, xy += dx * dy;
        }
        const double theta = 0.5 * std::atan2(2 * xy, xx - yy);
        const double root = std::sqrt((xx - yy) * (xx - yy) + 4 * xy * xy);
        const double major = (xx + yy + root) / 2 / std::max(1.0, n);
        const double minor = std::max(0.0, (xx + yy - root) / 2 / std::max(1.0, n));
        // A uniform strip of length L has variance L * L / 12, so the root of 12 times the
        // variance gives back the side.
        o.w = std::sqrt(12 * minor);
        o.d = std::sqrt(12 * major);
        // `d` runs along the beam and angle 0 means vertical, hence the 90 degrees taken off: a
        // vertical beam has theta 90 and angle 0.
        o.angle = theta * 180.0 / std::numbers::pi - 90.0;
        o.x = mx;
        o.y = my;
        o.type = "snake";
    }
    if (o.type == "snake") {
        o.h = 0.65;
        if (o.w > o.d) {
            std::swap(o.w, o.d);
            o.angle = 90;
        }
    }
    // The 0.4 m floor also matters to `detect`, which treats sizes up to 0.41 as possible
    // fragments. Change the two together.
    o.w = std::clamp(o.w, 0.4, 16.0);
    o.d = std::clamp(o.d, 0.4, 18.0);
    return o;
}

std::vector<PlanComponent> LayoutPlanDetector::extract_rails(const PlanComponent& part,
                                                             const std::vector<std::uint8_t>& red, int W,
                                                             int H) {
    // Looks for a straight red band along the longer side of the box, then cuts it at its necks.
    // An empty result tells `detect` to try other readings.
    const PixelBox& b = part.box;
    const bool vertical = b.height() > b.width();
    const int L = vertical ? b.height() : b.width();
    // Rails start at 4 m, which is 72 pixels on a 648 x 810 plan.
    if (L < (vertical ? 4.0 * H / FIELD_L : 4.0 * W / FIELD_W)) return {};
    const int across0 = vertical ? b.x0 : b.y0, across1 = vertical ? b.x1 : b.y1;
    const int along0 = vertical ? b.y0 : b.x0, along1 = vertical ? b.y1 : b.x1;
    // Lets the same loops serve both directions: `across` is the column for a vertical band and
    // the row for a horizontal one.
    auto index = [&](int across, int along) { return vertical ? along * W + across : across * W + along; };
    int lo = -1, hi = -1;
    for (int a = across0; a <= across1; ++a) {
        int n = 0;
        for (int t = along0; t <= along1; ++t)
            n += red[index(a, t)] ? 1 : 0;
        // A row or column belongs to the band when red covers more than 62% of the length, so
        // short arms and attached symbols do not widen it.
        if (n > 0.62 * L) {
            if (lo < 0) lo = a;
            hi = a;
        }
    }
    // A band thicker than 12% of its length is a filled shape, not a rail.
    if (lo < 0 || hi - lo > 0.12 * L) return {};
    // One more pixel on both sides takes in soft edges, held inside the image.
    lo = std::max(0, lo - 1);
    hi = std::min((vertical ? W : H) - 1, hi + 1);

    std::vector<int> profile(L, 0);
    int peak = 0;
    for (int t = 0; t < L; ++t) {
        for (int a = lo; a <= hi; ++a)
            profile[t] += red[index(a, along0 + t)] ? 1 : 0;
        peak = std::max(peak, profile[t]);
    }
    // Trims ends that are thinner than 40% of the peak, such as stray pixels or the tail of a
    // joined symbol.
    int begin = 0, end = L - 1;
    while (begin < end && profile[begin] < 0.4 * peak)
        ++begin;
    while (end > begin && profile[end] < 0.4 * peak)
        --end;

    std::vector<int> cuts = {begin};
    int neck_first = -1, neck_last = -1;
    // A neck is a run thinner than 82% of the peak, and the cut goes to its middle: with peak 10,
    // thickness 8 from 60 to 64 cuts at 62. Cuts need more than 18 pixels to the previous cut and
    // to the end, so joints do not yield slivers.
    for (int t = begin + 1; t <= end - 1; ++t) {
        if (profile[t] < 0.82 * peak) {
            if (neck_first < 0) neck_first = t;
            neck_last = t;
        } else if (neck_first >= 0) {
            const int m = (neck_first + neck_last) / 2;
            if (m - cuts.back() > 18 && end - m > 18) cuts.push_back(m);
            neck_first = neck_last = -1;
        }
    }
    // Cuts are half-open bounds, so the last one is one past `end`.
    cuts.push_back(end + 1);

    std::vector<PlanComponent> rails;
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
        PlanComponent rail;
        for (int t = cuts[k]; t < cuts[k + 1]; ++t)
            for (int a = lo; a <= hi; ++a) {
                const int i = index(a, along0 + t);
                if (red[i]) rail.pixels.push_back(i);
            }
        if (rail.pixels.size() < 20) continue;
        const int s0 = along0 + cuts[k], s1 = along0 + cuts[k + 1] - 1;
        // The box covers the full band and cut range even where pixels are missing; `detect` takes
        // the rail's size and position from it.
        rail.box = vertical ? PixelBox{lo, s0, hi, s1} : PixelBox{s0, lo, s1, hi};
        rails.push_back(std::move(rail));
    }
    return rails;
}

std::vector<DetectedObstacle>
LayoutPlanDetector::split_capped_beam(const PlanComponent& part, const DetectedObstacle& beam, int W, int H) {
    // A beam under 0.7 m wide is returned whole, as a round cap would have widened the fit.
    if (beam.w < 0.7) return {beam};
    const double sx = FIELD_W / W, sy = FIELD_L / H;
    const double a = beam.angle * std::numbers::pi / 180.0;
    // Unit vector along the beam's length, matching the angle convention of `module_from`: angle 0
    // gives (0, 1).
    const double ax = -std::sin(a), ay = std::cos(a);
    std::vector<double> proj;
    proj.reserve(part.pixels.size());
    double lo = 1e300, hi = -1e300;
    // Bins in order of creation: (k, count).
    std::vector<std::pair<long, int>> bins;
    std::map<long, std::size_t> slot;
    for (int i : part.pixels) {
        const double p = ((i % W) * sx - beam.x) * ax + ((i / W) * sy - beam.y) * ay;
        proj.push_back(p);
        lo = std::min(lo, p), hi = std::max(hi, p);
        // Counts pixels in 0.1 m slices along the beam; a slice's count stands for the width
        // there.
        const long k = std::lround(p / 0.1);
        auto [it, fresh] = slot.try_emplace(k, bins.size());
        if (fresh) bins.push_back({k, 0});
        ++bins[it->second].second;
    }
    if (proj.empty()) return {beam};
    const double mid = (lo + hi) / 2, span = hi - lo;
    int tip = -1;
    std::vector<double> middle;
    for (std::size_t j = 0; j < bins.size(); ++j) {
        const double c = bins[j].first * 0.1;
        // Compares the fullest slice near the ends with the median of the middle. On a 5 m beam
        // the ends start 1.4 m from the centre and the middle reaches 1 m; slices between count
        // for neither.
        if (std::fabs(c - mid) >= 0.28 * span && (tip < 0 || bins[j].second > bins[tip].second))
            tip = static_cast<int>(j);
        if (std::fabs(c - mid) <= 0.2 * span) middle.push_back(bins[j].second);
    }
    // A cap must make its slice at least 1.5 times as full as the typical middle slice.
    if (tip < 0 || middle.empty() || bins[tip].second < 1.5 * median_at_half(middle)) return {beam};
    const double tip_mid = bins[tip].first * 0.1;
    PlanComponent cap, tube;
    // Pixels within 0.52 m of the fullest end slice form the cap. The tube is then measured again
    // without them, so the cap no longer affects its width or centre.
    for (std::size_t j = 0; j < part.pixels.size(); ++j)
        (std::fabs(proj[j] - tip_mid) <= 0.52 ? cap : tube).pixels.push_back(part.pixels[j]);
    if (cap.pixels.size() < 20 || tube.pixels.size() < 20) return {beam};
    cap.box = box_of(cap.pixels, W);
    tube.box = box_of(tube.pixels, W);
    return {module_from(tube, W, H, "beam"), module_from(cap, W, H, "cylindre", 1.7)};
}

PlanRect LayoutPlanDetector::grid_bounds(const RgbImage& source) {
    if (source.empty()) return {};
    // Scaling to 900 pixels wide lets the pixel tolerances of `grid_lines` hold for sources of
    // different sizes.
    const int w = 900, h = static_cast<int>(std::lround(900.0 * source.height / source.width));
    if (h <= 0) return {};
    const RgbImage s = resize_bilinear(source, w, h);
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = s.at(x, y);
            const double mx = std::max({p[0], p[1], p[2]}) / 255.0, mn = std::min({p[0], p[1], p[2]}) / 255.0;
            // Neutral and darker than paper. Black passes as well, while red and blue fail on the
            // spread between channels.
            grey[static_cast<std::size_t>(y) * w + x] = mx < 0.94 && mx - mn < 0.1;
        }
    const std::vector<double> cols = grid_lines(w, h, [&](int a, int i) { return grey[i * w + a] != 0; });
    if (cols.empty()) return {};
    const std::vector<double> rows = grid_lines(h, w, [&](int a, int i) { return grey[a * w + i] != 0; });
    if (rows.empty()) return {};
    // One factor serves both axes, because the height was scaled in proportion to the width.
    const double k = static_cast<double>(source.width) / w;
    return {cols[0] * k, rows[0] * k, (cols[1] - cols[0]) * k, (rows[1] - rows[0]) * k};
}

PlanDetectorResult LayoutPlanDetector::detect(const RgbImage& plan) {
    PlanDetectorResult result;
    const int W = plan.width, H = plan.height;
    if (plan.empty()) return result;
    const double sx = FIELD_W / W, sy = FIELD_L / H;
    const std::size_t n = static_cast<std::size_t>(W) * H;
    std::vector<std::uint8_t> red(n), blue(n), coloured(n), ink(n);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const Rgb c = rgb_at(plan, x, y);
            const std::size_t i = static_cast<std::size_t>(y) * W + x;
            red[i] = plan_red(c);
            blue[i] = plan_blue(c);
            coloured[i] = red[i] || blue[i];
            ink[i] = coloured[i] || std::max({c.r, c.g, c.b}) < 0.23;
        }

    // Long lines of plain ink are grid lines and frames, not symbols.
    for (int x = 0; x < W; ++x) {
        // Only uncoloured ink is counted and erased, so a symbol crossed by a grid line keeps its
        // coloured pixels. This must come before grouping, or the lines would join separate
        // symbols into one component.
        int count = 0;
        for (int y = 0; y < H; ++y)
            count += ink[y * W + x] && !coloured[y * W + x];
        if (count > 0.3 * H)
            for (int y = 0; y < H; ++y)
                if (!coloured[y * W + x]) ink[y * W + x] = 0;
    }
    for (int y = 0; y < H; ++y) {
        int count = 0;
        for (int x = 0; x < W; ++x)
            count += ink[y * W + x] && !coloured[y * W + x];
        if (count > 0.3 * W)
            for (int x = 0; x < W; ++x)
                if (!coloured[y * W + x]) ink[y * W + x] = 0;
    }

    // Bridges one-pixel gaps between coloured pixels, such as those left by an erased line. It
    // reads `coloured` and writes `closed`, so bridges do not grow from other bridges. The
    // two-pixel margin keeps i + 2 * s inside the mask.
    std::vector<std::uint8_t> closed = ink;
    for (int y = 2; y < H - 2; ++y)
        for (int x = 2; x < W - 2; ++x) {
            const int i = y * W + x;
            if (!coloured[i]) continue;
            const int step[4] = {-1, 1, -W, W};
            for (int s : step)
                if (coloured[i + 2 * s]) closed[i + s] = 1;
        }

    std::vector<DetectedObstacle> found;
    for (const PlanComponent& comp : components(closed, W, H)) {
        std::vector<int> visible;
        int reds = 0, blues = 0;
        for (int i : comp.pixels) {
            if (!coloured[i]) continue;
            visible.push_back(i);
            reds += red[i], blues += blue[i];
        }
        // Needs 16 coloured pixels making up at least 18% of the component, which drops lettering
        // and other mostly dark marks.
        if (visible.size() < 16 || visible.size() < 0.18 * comp.pixels.size()) continue;
        const double cx = (comp.box.x0 + comp.box.x1) / 2.0 * sx, cy = (comp.box.y0 + comp.box.y1) / 2.0 * sy;
        // Skips components centred within 2 m of either end, and within 2.5 m when they are also
        // less than 4 m from the centre line.
        if (cy < 2 || cy > 43) continue;
        if ((cy < 2.5 || cy > 42.5) && std::fabs(cx - 18) < 4) continue;

        // Rails come first because a long red band with symbols attached would otherwise be read
        // as one large shape.
        const std::vector<PlanComponent> rails = extract_rails(comp, red, W, H);
        if (!rails.empty()) {
            std::vector<std::uint8_t> rest(n, 0);
            for (int i : comp.pixels)
                rest[i] = 1;
            for (const PlanComponent& rail : rails) {
                DetectedObstacle s = module_from(rail, W, H, "beam");
                const double rw = rail.box.width() * sx, rh = rail.box.height() * sy;
                // The box replaces the moment fit here, since these rails are axis-aligned by
                // construction; type and height from `module_from` stay.
                s.w = std::min(rw, rh);
                s.d = std::max(rw, rh);
                s.angle = rail.box.height() > rail.box.width() ? 0.0 : 90.0;
                s.x = (rail.box.x0 + rail.box.x1) / 2.0 * sx;
                s.y = (rail.box.y0 + rail.box.y1) / 2.0 * sy;
                found.push_back(s);
                // Clears a margin around the rail too, so that its edge pixels do not come back as
                // thin boxes.
                const int bx0 = std::max(0, rail.box.x0 - 1), by0 = std::max(0, rail.box.y0 - 1);
                const int bx1 = std::min(W - 1, rail.box.x1 + 2), by1 = std::min(H - 1, rail.box.y1 + 2);
                for (int y = by0; y <= by1; ++y)
                    for (int x = bx0; x <= bx1; ++x)
                        rest[y * W + x] = 0;
            }
            for (const PlanComponent& piece : components(rest, W, H))
                if (piece.pixels.size() >= 14) found.push_back(module_from(piece, W, H, "box", 0.65));
            continue;
        }

        // Over 5 m, touching symbols are likely, so red and blue are grouped apart. With a single
        // part the component goes on to the shape tests below.
        if (std::max(comp.box.width() * sx, comp.box.height() * sy) > 5.0) {
            std::vector<PlanComponent> parts = components_within(comp.pixels, red, W, H);
            for (PlanComponent& p : components_within(comp.pixels, blue, W, H))
                parts.push_back(std::move(p));
            if (parts.size() > 1) {
                for (const PlanComponent& part : parts) {
                    const DetectedObstacle beam = module_from(part, W, H, "beam");
                    // Parts more than three times as long as wide are beams, perhaps with a cap;
                    // the others are classified afresh.
                    if (beam.d / std::max(0.1, beam.w) > 3) {
                        for (const DetectedObstacle& o : split_capped_beam(part, beam, W, H))
                            found.push_back(o);
                    } else {
                        found.push_back(module_from(part, W, H));
                    }
                }
                continue;
            }
        }

        // Shape is judged on coloured pixels against the full component's box, while `module_from`
        // also counts dark ink and bridged gaps.
        const ShapeMetrics m = shape_metrics(visible, comp.box, W);
        DetectedObstacle o = module_from(comp, W, H);
        const double nv = static_cast<double>(visible.size());
        // A cross mixes both colours, has deep notches (low solidity) and is balanced about its
        // centre. The balance test keeps out lopsided clusters.
        if (reds > 0.1 * nv && blues > 0.1 * nv && m.solidity < 0.78 &&
            std::hypot(m.offset_x, m.offset_y) < 0.075 && std::max(o.w, o.d) > 2.3) {
            o.type = "cross";
            o.h = 1.1;
            o.angle = 45;
        } else if (m.solidity > 0.88 && m.fill < 0.77 &&
                   std::max(std::fabs(m.offset_x), std::fabs(m.offset_y)) > 0.06) {
            // Convex, yet far from filling its box and off centre: a triangle. The negated offset
            // points to the tip, as in `module_from`.
            o.type = "dorito";
            o.h = 2.1;
            o.angle = snap(degrees(-m.offset_y, -m.offset_x) + 90.0);
        } else if (m.fill > 0.78 && o.type == "cylindre") {
            o.type = "box";
        }
        // The swap makes `w` the base when the tip points sideways. It matters when `refine` finds
        // no fit; otherwise size and angle are replaced.
        if (o.type == "dorito") {
            // Floored, so that -90 and 270 (the same tip) both count as across.
            if (std::fabs(floored_mod(o.angle, 180.0) - 90.0) <= 0.1) std::swap(o.w, o.d);
            PlanFootprint::refine(o, visible, W, H);
        }
        found.push_back(o);
    }

    // Small pieces inside a larger non-snake symbol are fragments of it.
    std::vector<DetectedObstacle> kept;
    for (std::size_t a = 0; a < found.size(); ++a) {
        const DetectedObstacle& o = found[a];
        bool fragment = false;
        // Sizes up to 0.41 m mean the piece hit the 0.4 m floor. It is dropped if its centre lies
        // in a larger symbol's w x d rectangle plus 0.13 m, angle ignored. Two small pieces cannot
        // remove each other.
        if (o.type != "snake" && std::min(o.w, o.d) <= 0.41)
            for (std::size_t b = 0; b < found.size() && !fragment; ++b) {
                const DetectedObstacle& p = found[b];
                if (b == a || p.type == "snake" || std::min(p.w, p.d) <= 0.41) continue;
                fragment = std::fabs(o.x - p.x) <= p.w / 2 + 0.13 && std::fabs(o.y - p.y) <= p.d / 2 + 0.13;
            }
        if (!fragment) kept.push_back(o);
    }
    // Ids are given after filtering, so they run from plan-0 without gaps.
    for (std::size_t k = 0; k < kept.size(); ++k)
        kept[k].id = "plan-" + std::to_string(k);
    result.modules = std::move(kept);
    return result;
}

} // namespace velkora
