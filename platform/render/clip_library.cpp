/*
 * Keeps clips in order, finds them by name, and reads them from JSON. Loading runs from load
 * through from_json to read_track, and the first error abandons the whole library, so a caller
 * never receives a partial one. Changes made through add and remove advance the revision, which
 * clip players compare to know when to bind again.
 */
#include "platform/render/clip_library.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace velkora::render {

using nlohmann::json;

// A linear search in which the first match wins. Clip names are public and can change after
// adding, so no index by name is kept that could go stale.
int ClipLibrary::index_of(const std::string& name) const {
    for (std::size_t i = 0; i < clips_.size(); ++i)
        if (clips_[i]->name == name) return int(i);
    return -1;
}

std::shared_ptr<Clip> ClipLibrary::get(const std::string& name) const {
    const int i = index_of(name);
    return i < 0 ? nullptr : clips_[std::size_t(i)];
}

std::vector<std::string> ClipLibrary::names() const {
    std::vector<std::string> out;
    out.reserve(clips_.size());
    for (const auto& c : clips_)
        out.push_back(c->name);
    return out;
}

// A null clip is ignored without touching the revision. Replacement swaps only the pointer in this
// library: a copied library, or a player still playing the old clip, keeps that one alive.
void ClipLibrary::add(std::shared_ptr<Clip> clip) {
    if (!clip) return;
    const int i = index_of(clip->name);
    if (i >= 0)
        clips_[std::size_t(i)] = std::move(clip);
    else
        clips_.push_back(std::move(clip));
    ++revision_;
}

bool ClipLibrary::remove(const std::string& name) {
    const int i = index_of(name);
    if (i < 0) return false;
    clips_.erase(clips_.begin() + i);
    ++revision_;
    return true;
}

namespace {
// Answers false in every case, so a caller can record the message and return in one statement; the
// message is dropped when no error string was given.
bool fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

bool finite_number(const json& v) {
    return v.is_number() && std::isfinite(v.get<double>());
}

// Fills the track as it goes, so after a false result it may hold some of the keys and must be
// discarded, as from_json does.
bool read_track(const json& t, ClipTrack& out, std::string* error) {
    const std::string bad = "Bibliothèque de clips invalide : piste mal formée.";
    // The order of the tests matters: reading a missing key of a const JSON object with [] is
    // undefined, so contains comes before each access. Equal array sizes let the loop below index
    // both with one counter.
    if (!t.is_object() || !t.contains("path") || !t["path"].is_string() || !t.contains("type") ||
        !t["type"].is_string() || !t.contains("times") || !t["times"].is_array() || !t.contains("values") ||
        !t["values"].is_array() || t["times"].size() != t["values"].size())
        return fail(error, bad);
    out.path = t["path"].get<std::string>();
    const std::string type = t["type"].get<std::string>();
    if (type == "rotation")
        out.type = TrackType::Rotation;
    else if (type == "position")
        out.type = TrackType::Position;
    else if (type == "scale")
        out.type = TrackType::Scale;
    else
        return fail(error, "Bibliothèque de clips invalide : type de piste inconnu « " + type + " ».");
    // Interpolation is optional: anything other than the string "step" reads as linear.
    const bool step = t.contains("interpolation") && t["interpolation"].is_string() &&
                      t["interpolation"].get<std::string>() == "step";
    out.interpolation = step ? Interpolation::Step : Interpolation::Linear;
    // Rotations need four components and the other types three, whose fourth stays 0 from the
    // vector's default.
    const std::size_t width = out.type == TrackType::Rotation ? 4 : 3;
    float last = -1e30f;
    for (std::size_t k = 0; k < t["times"].size(); ++k) {
        const json& time = t["times"][k];
        const json& value = t["values"][k];
        if (!finite_number(time) || !value.is_array() || value.size() != width) return fail(error, bad);
        QVector4D v;
        for (std::size_t c = 0; c < width; ++c) {
            if (!finite_number(value[c])) return fail(error, bad);
            v[int(c)] = value[c].get<float>();
        }
        if (width == 4) {
            const QQuaternion q = ClipTrack::to_quaternion(v);
            // A quaternion of almost zero length has no direction to normalise and is refused. One
            // that is merely unnormalised is accepted: (0, 0, 0, 2) becomes (0, 0, 0, 1).
            if (q.lengthSquared() < 1e-12f) return fail(error, bad);
            v = ClipTrack::from_quaternion(q.normalized());
        }
        const float tt = time.get<float>();
        // Equal times pass, which allows a jump inside a track: with keys at 0, 1, 1 and 2,
        // sampling at 1 takes the later of the pair.
        if (tt < last) return fail(error, "Bibliothèque de clips invalide : temps des clés non croissants.");
        last = tt;
        out.times.push_back(tt);
        out.values.push_back(v);
    }
    return true;
}
} // namespace

std::shared_ptr<ClipLibrary> ClipLibrary::from_json(const json& doc, std::string* error) {
    if (!doc.is_object() || !doc.contains("format") || doc["format"] != "velkora-clip-library" ||
        !doc.contains("clips") || !doc["clips"].is_array()) {
        fail(error, "Bibliothèque de clips invalide : format inconnu.");
        return nullptr;
    }
    auto lib = std::make_shared<ClipLibrary>();
    for (const json& c : doc["clips"]) {
        if (!c.is_object() || !c.contains("name") || !c["name"].is_string() || !c.contains("length") ||
            !finite_number(c["length"]) || !c.contains("tracks") || !c["tracks"].is_array()) {
            fail(error, "Bibliothèque de clips invalide : clip mal formé.");
            return nullptr;
        }
        // A negative length becomes 0. The loop flag is a boolean, so a file can ask for linear
        // looping or none, but not for ping-pong.
        auto clip = std::make_shared<Clip>(
            c["name"].get<std::string>(), std::max(0.0f, c["length"].get<float>()),
            c.contains("loop") && c["loop"].is_boolean() && c["loop"].get<bool>() ? LoopMode::Linear
                                                                                  : LoopMode::None);
        for (const json& t : c["tracks"]) {
            ClipTrack track;
            if (!read_track(t, track, error)) return nullptr;
            clip->add_track(std::move(track));
        }
        // A name repeated in the file replaces the earlier clip and keeps that one's position.
        lib->add(std::move(clip));
    }
    return lib;
}

std::shared_ptr<ClipLibrary> ClipLibrary::load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fail(error, "Bibliothèque de clips introuvable : " + path);
        return nullptr;
    }
    std::stringstream text;
    text << in.rdbuf();
    // The last argument turns parse exceptions off; a syntax error, or an empty file, yields a
    // discarded value instead.
    const json doc = json::parse(text.str(), nullptr, false);
    if (doc.is_discarded()) {
        fail(error, "Bibliothèque de clips illisible : " + path);
        return nullptr;
    }
    return from_json(doc, error);
}

} // namespace velkora::render
