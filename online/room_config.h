#pragma once
// The room file the game service's back end writes for one room server process: the layout,
// the two seats (team, club, ticket hash), the format, counted paintballs, transport and port.
#include <array>
#include <string>

#include <nlohmann/json.hpp>

namespace velkora {

using json = nlohmann::json;

struct RoomSeat {
    int team = 0;
    json ravu = json::object();
    std::string ticket_hash; // SHA-256 of the coach's ticket, 64 lowercase hex digits
};

struct RoomConfig {
    // Exit codes of a room that cannot start.
    static constexpr int EXIT_NO_FILE = 2; // no path, no file, or not a JSON object
    static constexpr int EXIT_NO_START = 3;

    json layout = json::object();
    std::array<RoomSeat, 2> seats; // by team
    std::array<bool, 2> seated{false, false};
    int race_to = 4;
    bool billes_comptees = false;
    bool websocket = false;
    int port = 0;

    // Reads the file: 0, or EXIT_NO_FILE with `error` set. Only the JSON object is kept here.
    static int read_file(const std::string& path, json& out, std::string& error);
    // Takes a room record: 0, or EXIT_NO_START with a French line in `error` when a key is
    // missing, of another kind or out of bounds, the layout fails the layout checks or a seat's
    // club fails the club checks against `catalogue`.
    int parse(const json& room, const json& catalogue, std::string& error);

    static bool valid_hash(const json& v);
};

} // namespace velkora
