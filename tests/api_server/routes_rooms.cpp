// Rooms: an invitation, its acceptance (two tickets, the room file, the room server process),
// the tickets, the status and the end of a room.
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QUdpSocket>

#include "api_server.h"

namespace velkora::testapi {

namespace {

// The room server's line once it serves.
constexpr const char* READY_LINE = "Velkora Game dedicated room ready";

// Yields the null QString when the body has no "room" or holds something other than a string
// there. A body that is not an object takes the same path, since find then returns end().
QString room_id(const json& body) {
    auto it = body.find("room");
    return it != body.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Binding to port 0 makes the system pick an unused loopback port, which is read back from the
// socket. TCP and UDP ports are separate spaces, so the probe uses the protocol the room will
// serve: TCP for WebSocket, UDP for ENet. The socket closes on return, which releases the port for
// the room process.
int free_port(bool tcp) {
    if (tcp) {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost, 0);
        return s.serverPort();
    }
    QUdpSocket s;
    s.bind(QHostAddress::LocalHost, 0);
    return s.localPort();
}

// Player id -> record of a catalogue's `players`.
json players_by_id(const json& catalogue) {
    // The result is an object whatever comes in, so seat_club can call contains on it directly. A
    // missing or malformed catalogue gives an empty object, and any club then fails its lookup.
    // Entries without a string id are skipped; of two with the same id the later one stays.
    json out = json::object();
    if (!catalogue.is_object() || !catalogue.contains("players") || !catalogue["players"].is_array()) return out;
    for (const json& p : catalogue["players"])
        if (p.is_object() && p.contains("id") && p["id"].is_string()) out[p["id"].get<std::string>()] = p;
    return out;
}

// The seat's club as the room file takes it: the packet's ids, name and outfit, and the five
// player records of the room's catalogue for those ids. Nothing of the packet's players, names or
// training is taken over. Null when an id is not in the catalogue.
json seat_club(const json& ravu, const json& players) {
    // Exactly five ids are required; four or six make the club null just as an unknown id does. A
    // discarded parse result is not an object either, so a stored club that does not parse also
    // ends here.
    if (!ravu.is_object() || !ravu.contains("ids") || !ravu["ids"].is_array() || ravu["ids"].size() != 5)
        return nullptr;
    json out = json::object();
    for (const char* k : {"ids", "name", "outfit"})
        if (ravu.contains(k)) out[k] = ravu[k];
    // The records follow the order of the packet's ids. The same id given twice yields its record
    // twice, as nothing here looks for duplicates.
    json records = json::array();
    for (const json& id : ravu["ids"]) {
        if (!id.is_string() || !players.contains(id.get<std::string>())) return nullptr;
        records.push_back(players[id.get<std::string>()]);
    }
    out["players"] = records;
    return out;
}

} // namespace

// Closes the row first, then the process and its file when a run exists. It is reached from
// /rooms/close and from the process's own finished signal. Without an entry in runs_ the status
// change is the whole effect, so ending an invitation that was never accepted, or a room already
// ended, works too.
void ApiServer::end_room(const QString& room, const QString& status) {
    store_.exec("UPDATE rooms SET status = ? WHERE id = ?", {status, room});
    auto it = runs_.find(room);
    if (it == runs_.end()) return;
    if (QProcess* p = it->second.process) {
        // Must come before terminate. waitForFinished emits finished, and the handler connected in
        // open_room would then call end_room again for the same room and erase the entry that `it`
        // still points to.
        p->disconnect();
        p->terminate();
        // Blocks this thread for up to three seconds so the process can leave by itself; after
        // that it is killed.
        if (!p->waitForFinished(3000)) p->kill();
        // Deleted later, not here, because end_room may be running inside a signal that this very
        // process object is emitting.
        p->deleteLater();
    }
    QFile::remove(it->second.file);
    runs_.erase(it);
}

// Turns an accepted invitation into a running process: choose a port, check both clubs, write the
// room file, register the run, start the program. The checks that can answer with an error all
// come before the row is changed, so after a failure the room is still 'invited' and the guest can
// accept again. `row` is the room row with its transport already settled by the caller.
Reply ApiServer::open_room(const QString& room, const json& row, const json& guest_ravu) {
    if (options_.room_program.isEmpty()) return error_reply(503, "Aucun serveur de salle n’est disponible.");
    RoomRun run;
    run.websocket = row.value("transport", "") == "wss";
    run.port = free_port(run.websocket);
    // The room resolves clubs against the catalogue of the configuration this server hands out, or
    // the packed one when it hands out none.
    const json configuration = read_fixture(QStringLiteral("configuration.json"));
    const bool served = configuration.is_object() && configuration.contains("catalogue") &&
                        configuration["catalogue"].is_object();
    json packed;
    // If this file cannot be opened or parsed, `packed` holds no players, the lookup table is
    // empty, and the request ends with the 400 for an unknown player.
    if (!served) {
        QFile f(QDir(options_.game_data_dir).filePath(QStringLiteral("catalogue.json")));
        if (f.open(QIODevice::ReadOnly)) packed = json::parse(f.readAll().toStdString(), nullptr, false);
    }
    const json players = players_by_id(served ? configuration["catalogue"] : packed);
    json seats = json::array();
    // The order sets the seats: host at team 0, guest at team 1. /rooms/connect picks the ticket
    // by the same indices, so both places must change together.
    const json clubs[2] = {json::parse(row.value("host_ravu", "{}"), nullptr, false), guest_ravu};
    for (int team = 0; team < 2; ++team) {
        const json club = seat_club(clubs[team], players);
        if (club.is_null()) return error_reply(400, "Club invalide : joueur inconnu du catalogue.");
        // The plain ticket stays in the run, from where /rooms/connect hands it to its player.
        run.tickets[team] = ApiStore::random_hex(16); // 128 bits
        // The room file holds only the tickets' digests.
        seats.push_back({{"team", team},
                         {"ticket_hash", ApiStore::digest(run.tickets[team]).toStdString()},
                         {"ravu", club}});
    }
    json file = {{"layout", json::parse(row.value("layout", "{}"), nullptr, false)},
                 {"players", seats},
                 {"race_to", row.value("race", 4)},
                 {"billes_comptees", row.value("counted", 0) != 0},
                 {"transport", run.websocket ? "wss" : "enet"},
                 {"port", run.port}};
    // A served catalogue travels inside the room file, so the room works with the same records the
    // seats were just built from.
    if (served) file["catalogue"] = configuration["catalogue"];
    const QString dir = QDir(options_.data_dir).filePath(QStringLiteral("rooms"));
    QDir().mkpath(dir);
    run.file = QDir(dir).filePath(room + QStringLiteral(".json"));
    QFile out(run.file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return error_reply(503, "Salle impossible à préparer.");
    out.write(QByteArray::fromStdString(file.dump()));
    out.close();

    auto* p = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!options_.room_data_dir.isEmpty()) env.insert(QStringLiteral("VELKORA_TEST_DATA"), options_.room_data_dir);
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::MergedChannels);
    run.process = p;
    // Registered before start, because the readyRead handler looks the room up in runs_ and
    // ignores output of a room it cannot find.
    runs_[room] = run;
    store_.exec("UPDATE rooms SET status = 'starting', guest_ravu = ? WHERE id = ?",
                {QString::fromStdString(guest_ravu.dump()), room});
    // Output can arrive in pieces that split the ready line, so the chunks are gathered here and
    // the whole buffer is searched. The handler shares ownership, which keeps the buffer alive
    // after this method returns.
    auto seen = std::make_shared<QByteArray>();
    connect(p, &QProcess::readyRead, this, [this, p, room, seen] {
        *seen += p->readAll();
        auto it = runs_.find(room);
        if (it == runs_.end() || it->second.ready || !seen->contains(READY_LINE)) return;
        it->second.ready = true;
        // The condition on 'starting' keeps a late ready line from reopening a room whose row has
        // meanwhile become 'closed'.
        store_.exec("UPDATE rooms SET status = 'running' WHERE id = ? AND status = 'starting'", {room});
    });
    // A room that exits by itself is closed here. `room` is captured by value since the reference
    // parameter is gone when the signal fires.
    connect(p, &QProcess::finished, this, [this, room](int, QProcess::ExitStatus) { end_room(room, "closed"); });
    p->start(options_.room_program, {QStringLiteral("--room=") + run.file});
    return Reply{};
}

void ApiServer::add_room_routes() {
    route("POST", "/rooms/invite", [this](Call& c) {
        const json& b = c.body;
        qint64 friend_id = 0;
        // The id may come as a JSON string or a number: "42" and 42 both become 42. Text that is
        // not a number becomes 0 and is refused below. A body that is not an object contains
        // nothing, so it stops there too, before value() could throw on it.
        if (b.contains("friend")) friend_id = QString::fromStdString(b["friend"].is_string() ? b["friend"].get<std::string>()
                                                                                              : b["friend"].dump())
                                                  .toLongLong();
        if (!friend_id || !are_friends(friend_id, c.account)) return error_reply(403, "Invite d’abord ce joueur en ami.");
        if (!b.contains("layout") || !b["layout"].is_object() || !b.contains("ravu") || !b["ravu"].is_object())
            return error_reply(400, "Invitation invalide.");
        // Two values are possible: 2 when asked for, otherwise 4, so 3, "2" or a missing field
        // gives 4.
        const int race = b.value("race", json(4)) == 2 ? 2 : 4;
        const QString id = ApiStore::random_hex(8);
        // The host's club and the layout are stored as JSON text and parsed again in open_room;
        // the club's ids are not checked against a catalogue until then. The counted column takes
        // 1 for JSON true alone, and an unknown transport becomes enet.
        store_.exec("INSERT INTO rooms (id, host, guest, layout, race, counted, transport, host_ravu, status)"
                    " VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'invited')",
                    {id, c.account, friend_id, QString::fromStdString(b["layout"].dump()), race,
                     b.value("billes_comptees", json(false)) == true ? 1 : 0,
                     b.value("transport", json("")) == "wss" ? "wss" : "enet", QString::fromStdString(b["ravu"].dump())});
        Reply r;
        r.body = json{{"room", id.toStdString()}};
        return r;
    });
    route("GET", "/rooms", [this](Call& c) {
        json list = json::array();
        for (const QVariantMap& room : store_.rows("SELECT id, host, guest, counted, status FROM rooms WHERE (host = ?"
                                                   " OR guest = ?) AND status != 'closed'",
                                                   {c.account, c.account})) {
            const qint64 other = room.value("host").toLongLong() == c.account ? room.value("guest").toLongLong()
                                                                              : room.value("host").toLongLong();
            const json u = user_json(other);
            // An opponent with an empty display name is shown by handle.
            const std::string shown = u.value("displayName", "").empty() ? u.value("handle", "") : u.value("displayName", "");
            list.push_back({{"id", room.value("id").toString().toStdString()},
                            {"opponent", shown},
                            {"counted", room.value("counted").toInt()},
                            {"status", room.value("status").toString().toStdString()},
                            {"guest", std::to_string(room.value("guest").toLongLong())}});
        }
        Reply r;
        r.body = json{{"rooms", list}};
        return r;
    });
    // The room row of a participant, as JSON; null when the caller is not in it.
    auto room_of = [this](const Call& c) -> json {
        // Being host or guest is part of the query, so a stranger's request looks the same as one
        // for a room that does not exist: null here, 404 in the routes.
        auto row = store_.row("SELECT * FROM rooms WHERE id = ? AND (host = ? OR guest = ?)",
                              {room_id(c.body), c.account, c.account});
        if (!row) return nullptr;
        json out = json::object();
        for (auto it = row->begin(); it != row->end(); ++it) {
            // Text columns stay strings and the rest become 64-bit integers. The callers rely on
            // it when they read status with a string default and host with 0LL.
            if (it.value().typeId() == QMetaType::QString) out[it.key().toStdString()] = it.value().toString().toStdString();
            else out[it.key().toStdString()] = it.value().toLongLong();
        }
        return out;
    };
    // The lambda room_of is copied into this handler and the following ones, as the local itself
    // ends with add_room_routes.
    route("POST", "/rooms/accept", [this, room_of](Call& c) {
        const json row = room_of(c);
        // The host is in the room too, but gets the same 404 as a stranger: accepting is for the
        // guest.
        if (row.is_null() || row.value("guest", 0LL) != c.account) return error_reply(404, "Salle introuvable.");
        // Once open_room has moved the row to 'starting', a second accept gets 409 and cannot
        // start another process for the room.
        if (row.value("status", "") != "invited") return error_reply(409, "Cette invitation n’est plus ouverte.");
        if (!c.body.contains("ravu") || !c.body["ravu"].is_object()) return error_reply(400, "Club absent.");
        json fields = row;
        const json transports = c.body.value("transports", json::array());
        // WebSocket needs three agreements: the host asked for wss, the guest lists it in
        // `transports`, and the server option is not enet. A host asking for wss with a guest
        // sending ["enet"] therefore gets enet. The choice goes into the copy `fields`, and the
        // stored row keeps the host's wish.
        const bool wss = row.value("transport", "") == "wss" && transports.is_array() &&
                         std::find(transports.begin(), transports.end(), json("wss")) != transports.end();
        fields["transport"] = wss && options_.room_transport != QLatin1String("enet") ? "wss" : "enet";
        return open_room(room_id(c.body), fields, c.body["ravu"]);
    });
    route("POST", "/rooms/connect", [this, room_of](Call& c) {
        const json row = room_of(c);
        if (row.is_null()) return error_reply(404, "Salle introuvable.");
        auto it = runs_.find(room_id(c.body));
        // An invitation not yet accepted and a room already ended both lack a run, hence no
        // ticket. During 'starting' the run exists and the ticket is already given out.
        if (it == runs_.end()) return error_reply(409, "La salle n’est pas ouverte.");
        Reply r;
        r.body = json{{"ticket", it->second.tickets[row.value("host", 0LL) == c.account ? 0 : 1].toStdString()}};
        return r;
    });
    route("POST", "/rooms/status", [this, room_of](Call& c) {
        const json row = room_of(c);
        if (row.is_null()) return error_reply(404, "Salle introuvable.");
        Reply r;
        r.body = json{{"status", row.value("status", "")}};
        auto it = runs_.find(room_id(c.body));
        // The address appears once the ready line has been seen; until then a client gets the bare
        // status and has to ask again. WebSocket rooms get a full URL, ENet rooms a bare host, and
        // the port is added in both cases.
        if (row.value("status", "") == "running" && it != runs_.end()) {
            r.body["address"] = it->second.websocket ? "ws://127.0.0.1:" + std::to_string(it->second.port) : "127.0.0.1";
            r.body["port"] = it->second.port;
        }
        return r;
    });
    route("POST", "/rooms/close", [this, room_of](Call& c) {
        // Either participant may close the room. The check has to come first, since end_room acts
        // on any id it is given.
        if (room_of(c).is_null()) return error_reply(404, "Salle introuvable.");
        end_room(room_id(c.body), "closed");
        return Reply{};
    });
}

} // namespace velkora::testapi
