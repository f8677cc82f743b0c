#pragma once
// Fetches "release.json" and its signature "release.json.sig" from the game site, with no
// redirect and the caps enforced while reading, and checks the signature over the exact bytes.
#include <QObject>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace velkora {

class HttpClient;

struct ReleaseFetch {
    enum class Outcome {
        NotStarted, // the request could not be started
        NoAnswer,   // no answer, or a status other than 200
        Invalid,    // not a JSON object, or the signature is missing or wrong
        Ok,
    };
    Outcome outcome = Outcome::NoAnswer;
    nlohmann::json manifest; // the verified object (Ok only)
};

// `done` runs once, later, unless the outcome is NotStarted (then it runs at once) or `context`
// is freed first.
void fetch_release(HttpClient& http, const std::string& origin, int timeout_ms, QObject* context,
                   std::function<void(const ReleaseFetch&)> done, const std::string& public_key = {});

} // namespace velkora
