// The match balance figures: seeded headless matches on every official layout, each computer
// level, with and without the coach's orders, counted paint on and off, and a +15 boost on either
// squad. Prints every figure with the number of matches (or points) behind it.
//
//   build/bench/engine/balance [--matches N] [--threads T] [--seed S] [--race R] [--set ia/bond_max_m=10 ...]
//
// N matches per level and per case (default 48, spread over the layouts); T worker threads
// (default 4, the most this shared machine allows). --set overrides a number of the rules file
// (a path of keys and list indexes) for a trial without editing it.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/engine/balance_run.h"
#include "engine/data.h"

namespace {

using velkora::BalanceCase;
using velkora::BalanceMatch;
using velkora::MatchData;

struct Options {
    int matches = 48;
    int threads = 4;
    long long seed = 5000;
    int race = 4;
    std::vector<std::pair<std::string, double>> overrides;
};

// Reads the arguments strictly as flag and value pairs. An unknown flag is skipped along with its
// value, and a last flag with no value is ignored. Text that is not a number reads as 0, so
// "--matches abc" gives 1 match and "--threads 0" gives 1 thread.
Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = argv[i];
        const long long v = std::atoll(argv[i + 1]);
        if (k == "--matches") o.matches = static_cast<int>(std::max(1LL, v));
        else if (k == "--threads") o.threads = static_cast<int>(std::clamp(v, 1LL, 4LL));
        else if (k == "--seed") o.seed = v;
        else if (k == "--race") o.race = v == 2 ? 2 : 4;
        else if (k == "--set") {
            const std::string a = argv[i + 1];
            // Splits at the first '=': "ia/bond_max_m=10" gives the path "ia/bond_max_m" and the
            // value 10. An entry without '=' is dropped silently.
            const auto eq = a.find('=');
            if (eq != std::string::npos) o.overrides.emplace_back(a.substr(0, eq), std::atof(a.c_str() + eq + 1));
        }
    }
    return o;
}

struct Group {
    std::string name;
    BalanceCase c;
    std::vector<BalanceMatch> results;
};

// An empty whole gives 0 rather than a division by zero, so a 0.0 in the output can also mean that
// nothing was counted; the printed count tells the two apart.
double pct(long long part, long long whole) {
    return whole > 0 ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

// Raw sums, so several groups can be added into one Totals before any percentage is taken. The
// live times are kept one by one because a median or quartile cannot be derived from sums.
struct Totals {
    long long matches = 0, computer_wins = 0, boosted_wins = 0, clock_ends = 0, points = 0, early = 0,
              low_paint = 0, open_points = 0, stuck_points = 0;
    std::vector<double> live;
    std::map<std::string, long long> open_jobs;
};

// Accumulates into t without clearing it, which lets pooled() call it for group after group.
void add(Totals& t, const Group& g) {
    for (const BalanceMatch& m : g.results) {
        ++t.matches;
        t.computer_wins += m.winner == 1;
        // The boosted side is 0 or 1, or -1 when neither squad has a boost; the test on the next
        // line then keeps an even match from counting as a boosted win.
        const int boosted = g.c.boost0 > 0 ? 0 : (g.c.boost1 > 0 ? 1 : -1);
        t.boosted_wins += boosted >= 0 && m.winner == boosted;
        t.clock_ends += m.clock_end;
        for (const velkora::BalancePoint& p : m.points) {
            ++t.points;
            // A negative first_elimination is left out, otherwise it would pass the 10 second
            // limit and count as early.
            t.early += p.first_elimination >= 0 && p.first_elimination <= 10.0;
            t.low_paint += p.low_paint;
            t.open_points += p.open_jobs > 0;
            t.stuck_points += p.stuck_in_open > 0;
            t.live.push_back(p.live_time);
        }
        for (const std::string& j : m.open_job_names)
            ++t.open_jobs[j];
    }
}

// Takes the vector by value because sorting must not reorder the caller's data. An even count
// averages the two middle values: for 4 values, those at indexes 1 and 2.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Picks an existing value by rounding the rank down, without interpolating: with 10 values, q =
// 0.25 gives 2.25 and so index 2, and q = 0.75 gives index 6. q must stay within 0 to 1 to keep
// the index in range.
double quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
}

} // namespace

int main(int argc, char** argv) {
    const Options o = parse(argc, argv);
    const auto dir = std::filesystem::temp_directory_path() / "velkora-balance";
    std::filesystem::create_directories(dir);
    // Set before the data is loaded and before the worker threads exist, since setenv may race
    // with reads of the environment in other threads.
    setenv("VELKORA_TEST_DATA", dir.c_str(), 1);
    MatchData data;
    if (!data.load_all()) {
        std::fprintf(stderr, "données illisibles\n");
        return 1;
    }

    for (const auto& [path, value] : o.overrides) {
        const nlohmann::json::json_pointer ptr("/" + path);
        // Writing through a JSON pointer would create a missing key, so a mistyped path would run
        // the whole trial with no effect; it stops the program instead.
        if (!data.rules.contains(ptr)) {
            std::fprintf(stderr, "clé inconnue : %s\n", path.c_str());
            return 1;
        }
        data.rules[ptr] = value;
        std::printf("%s = %g\n", path.c_str(), value);
    }

    std::vector<Group> groups;
    // Five groups per level, 15 in all. The same c is changed between pushes and each push stores
    // a copy, so every switch must be put back before the next case, or its effect would leak into
    // the groups that follow.
    for (int level = 0; level < 3; ++level) {
        BalanceCase c;
        c.level = level;
        c.race_to = o.race;
        c.orders = true;
        groups.push_back({"ordres L" + std::to_string(level), c, {}});
        c.orders = false;
        groups.push_back({"sans ordre L" + std::to_string(level), c, {}});
        c.orders = true;
        c.counted = true;
        groups.push_back({"billes L" + std::to_string(level), c, {}});
        c.counted = false;
        c.boost0 = 15;
        groups.push_back({"coach +15 L" + std::to_string(level), c, {}});
        c.boost0 = 0;
        c.boost1 = 15;
        groups.push_back({"ordi +15 L" + std::to_string(level), c, {}});
    }

    struct Task {
        int group, index;
    };
    std::vector<Task> tasks;
    for (int g = 0; g < static_cast<int>(groups.size()); ++g) {
        // Sized before the threads start: each task writes to its own element, so no lock is
        // needed and the storage never moves under a worker.
        groups[g].results.resize(static_cast<std::size_t>(o.matches));
        for (int i = 0; i < o.matches; ++i)
            tasks.push_back({g, i});
    }
    std::atomic<std::size_t> next{0};
    const int layouts = static_cast<int>(data.layouts.size());
    auto work = [&] {
        // fetch_add hands each index to exactly one worker, and a worker stops once its index
        // passes the end. Threads that draw longer matches simply take fewer tasks.
        for (std::size_t k; (k = next.fetch_add(1)) < tasks.size();) {
            const Task& t = tasks[k];
            Group& g = groups[static_cast<std::size_t>(t.group)];
            // Layout and seed depend on the index alone, so match i is set up alike in every group
            // and the cases compare like with like, whatever thread runs it. With four layouts and
            // the default seed, index 5 plays layout 1 with seed 5005.
            g.results[static_cast<std::size_t>(t.index)] =
                velkora::play_balance_match(data, g.c, t.index % layouts, o.seed + t.index);
        }
    };
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<std::thread> pool;
    for (int i = 0; i < o.threads; ++i)
        pool.emplace_back(work);
    // All results must be written before the tables below read them; the lambda also refers to
    // locals of main.
    for (std::thread& th : pool)
        th.join();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    std::printf("%zu matches (race to %d, seeds %lld+, %d layouts) in %.1f s on %d threads\n\n", tasks.size(),
                o.race, o.seed, layouts, wall, o.threads);
    std::printf("%-16s %8s %8s %8s %8s %8s %8s %8s %8s\n", "case", "matches", "ordi%", "boost%", "clock%",
                "points", "elim10%", "med_s", "low%");
    for (const Group& g : groups) {
        Totals t;
        add(t, g);
        const bool boosted = g.c.boost0 > 0 || g.c.boost1 > 0;
        // The optional columns are cut to five characters, not rounded: 52.083333 prints as 52.08.
        // The temporary strings live until printf returns, so their c_str() pointers stay valid
        // for the call.
        std::printf("%-16s %8lld %8.1f %8s %8.1f %8lld %8.1f %8.1f %8s\n", g.name.c_str(), t.matches,
                    pct(t.computer_wins, t.matches),
                    boosted ? std::to_string(pct(t.boosted_wins, t.matches)).substr(0, 5).c_str() : "-",
                    pct(t.clock_ends, t.matches), t.points, pct(t.early, t.points), median(t.live),
                    g.c.counted ? std::to_string(pct(t.low_paint, t.points)).substr(0, 5).c_str() : "-");
    }

    // Adds up the counts of the chosen groups, so a pooled percentage is weighted by matches or
    // points instead of being an average of group percentages.
    auto pooled = [&](auto pick) {
        Totals t;
        for (const Group& g : groups)
            if (pick(g)) add(t, g);
        return t;
    };
    std::printf("\n--- figures ---\n");
    for (int level = 0; level < 3; ++level) {
        // These conditions leave just the "ordres" group of the level.
        const Totals t = pooled([&](const Group& g) {
            return g.c.level == level && g.c.orders && !g.c.counted && g.c.boost0 == 0 && g.c.boost1 == 0;
        });
        std::printf("computer wins, level %d (plans + orders): %.1f %% of %lld matches\n", level,
                    pct(t.computer_wins, t.matches), t.matches);
    }
    {
        for (int level = 0; level < 3; ++level)
            for (int side = 0; side < 2; ++side) {
                const Totals b = pooled([&](const Group& g) {
                    return g.c.level == level && (side == 0 ? g.c.boost0 > 0 : g.c.boost1 > 0);
                });
                std::printf("+15 squad wins, level %d, %s boosted: %.1f %% of %lld matches\n", level,
                            side == 0 ? "coached side" : "computer", pct(b.boosted_wins, b.matches), b.matches);
            }
    }
    {
        // Keeps the groups with and without orders at all three levels: 6 groups, or 288 matches
        // by default.
        const Totals e = pooled([](const Group& g) { return g.c.boost0 == 0 && g.c.boost1 == 0 && !g.c.counted; });
        std::printf("points with a first elimination within 10 s: %.1f %% of %lld points\n", pct(e.early, e.points),
                    e.points);
        std::printf("median live time of a point: %.1f s of %lld points (quartiles %.1f / %.1f s)\n", median(e.live),
                    e.points, quantile(e.live, 0.25), quantile(e.live, 0.75));
    }
    {
        const Totals w = pooled([](const Group& g) {
            return g.c.orders && !g.c.counted && g.c.boost0 == 0 && g.c.boost1 == 0;
        });
        // Testing orders alone is enough, because the groups without orders were built with no
        // boost and no counted paint.
        const Totals n = pooled([](const Group& g) { return !g.c.orders; });
        std::printf("matches ended by the clock, survivor orders: %.1f %% of %lld matches\n",
                    pct(w.clock_ends, w.matches), w.matches);
        std::printf("matches ended by the clock, no order: %.1f %% of %lld matches\n", pct(n.clock_ends, n.matches),
                    n.matches);
    }
    {
        const Totals a = pooled([](const Group&) { return true; });
        std::printf("points with a computer job that no cover qualifies for: %lld of %lld points", a.open_points,
                    a.points);
        // These tallies count entries in the matches' name lists, not points, so they need not add
        // up to the figure before them. The map prints them in name order.
        for (const auto& [name, count] : a.open_jobs)
            std::printf(" · %s ×%lld", name.c_str(), count);
        std::printf("\npoints with such a player still at his start spot at the end: %lld of %lld points\n",
                    a.stuck_points, a.points);
    }
    {
        // Limited to the counted-paint groups, so that points played without counting do not
        // dilute the share.
        const Totals c = pooled([](const Group& g) { return g.c.counted; });
        std::printf("counted paint, points with a low-paint alert: %.1f %% of %lld points (%lld matches)\n",
                    pct(c.low_paint, c.points), c.points, c.matches);
    }
    return 0;
}
