/*
 * Checks a list of grants, adds up those the club has no receipt for, and commits credits and
 * receipts together. The receipts live in the club state itself, which is what makes applying the
 * same list twice harmless to the balance.
 */
#include "online/credit_grants.h"

#include <cmath>
#include <set>
#include <string>

#include "ravu/ravu.h"

namespace velkora {

using json = nlohmann::json;

namespace {

// Accepts floats with a whole value: 5.0 passes, 5.5 and infinities do not.
bool whole(const json& v, double lo, double hi) {
    if (v.is_number_integer() || v.is_number_unsigned()) {
        const double d = v.get<double>();
        return d >= lo && d <= hi;
    }
    if (!v.is_number_float()) return false;
    const double d = v.get<double>();
    return std::isfinite(d) && d == std::floor(d) && d >= lo && d <= hi;
}

json outcome(bool ok, std::int64_t added) {
    return json{{"ok", ok}, {"added", added}};
}

} // namespace

bool CreditGrants::valid(const json& grants) {
    if (!grants.is_array()) return false;
    std::set<std::string> seen;
    for (const json& g : grants) {
        if (!g.is_object()) return false;
        const json& id = g.contains("id") ? g["id"] : json();
        // insert reports false for an id already seen, so a duplicate within one list rejects the
        // whole list.
        if (!id.is_string() || id.get_ref<const std::string&>().empty() ||
            !seen.insert(id.get<std::string>()).second)
            return false;
        if (!g.contains("amount") || !whole(g["amount"], 0, 1000000)) return false;
        // 9e15 is below 2^53, so the conversions through double in apply stay exact.
        if (!g.contains("revision") || !whole(g["revision"], 1, 9e15)) return false;
    }
    return true;
}

json CreditGrants::apply(Ravu& club, const json& grants, std::int64_t known_revision) {
    if (!valid(grants)) return outcome(false, 0);
    const json previous = club.state;
    json receipts =
        club.state.contains("credit_grants_applied") && club.state["credit_grants_applied"].is_array()
            ? club.state["credit_grants_applied"]
            : json::array();
    std::set<std::string> have;
    for (const json& r : receipts)
        if (r.is_string()) have.insert(r.get<std::string>());
    std::int64_t added = 0;
    for (const json& g : grants) {
        const std::string id = g["id"].get<std::string>();
        if (have.count(id)) continue;
        // With known_revision 7, a grant of revision 7 only gets a receipt, while one of revision
        // 8 and amount 50 adds 50.
        if (known_revision < static_cast<std::int64_t>(g["revision"].get<double>()))
            added += static_cast<std::int64_t>(g["amount"].get<double>());
        receipts.push_back(id);
        have.insert(id);
    }
    club.state["credit_grants_applied"] = receipts;
    const json& c = club.state.contains("credits") ? club.state["credits"] : json();
    const std::int64_t credits = c.is_number() ? static_cast<std::int64_t>(c.get<double>()) : 0;
    club.state["credits"] = credits + added;
    // Nothing new to record, so no commit is made.
    if (club.state == previous) return outcome(true, 0);
    if (!club.commit(previous)) return outcome(false, 0);
    return outcome(true, added);
}

} // namespace velkora
