// The online match as the shell runs it: the join of a room, the waiting modal, the per-frame
// tick, the end of the connection and its room, and the failure modal with its diagnostic.
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <cmath>
#include <fstream>

#include "platform/qt/canvas.h"
#include "platform/qt/logical.h"
#include "shell/main.h"
#include "shell/network_port.h"

namespace velkora {

using nlohmann::json;

namespace {

// The branch is picked at compile time, and every target outside the first three reports Linux.
const char* platform_name() {
#if defined(Q_OS_ANDROID)
    return "Android";
#elif defined(Q_OS_WIN)
    return "Windows";
#elif defined(Q_OS_MACOS)
    return "macOS";
#else
    return "Linux";
#endif
}

// The type test runs before get_ref, which would throw on a value that is not a string.
bool text_key(const json& room, const char* key) {
    const auto it = room.find(key);
    return it != room.end() && it->is_string() && !it->get_ref<const std::string&>().empty();
}

// The port of an `OnlineRoom`: a whole number from 1 to 65535, else 0.
int room_port(const json& room) {
    const auto it = room.find("port");
    if (it == room.end() || !it->is_number()) return 0;
    // Reading as a double lets a whole-valued float through: 443.0 passes like 443, while 443.5
    // and 70000 both give 0.
    const double p = it->get<double>();
    if (!std::isfinite(p) || p != std::floor(p) || p < 1 || p > 65535) return 0;
    return static_cast<int>(p);
}

} // namespace

// The checks run from local to remote: readiness first, then the record's shape, then the apply
// step, and only then is the old connection replaced.
void Main::join_online_room(const json& room) {
    // 1.
    if (!ravu.ready()) {
        toast("Choisis cinq titulaires avant de jouer.");
        return;
    }
    // The record comes from the server: every key is checked before anything is opened.
    const int port = room.is_object() ? room_port(room) : 0;
    // The room key may be absent, but when present it must be a string or an integer, because it
    // becomes the id that stop_network sends later.
    if (!room.is_object() || !text_key(room, "address") || !text_key(room, "ticket") || port == 0 ||
        (room.contains("room") && !room["room"].is_string() && !room["room"].is_number_integer())) {
        // With net already gone, the diagnostic written next describes no connection: enet, not
        // connected, phase "connection".
        stop_network();
        network_error(Network::TEXT_BAD_INVITATION);
        return;
    }
    // 2.
    if (!ravu.apply(data, level)) {
        toast(ravu.error.empty() ? "Choisis cinq titulaires avant de jouer." : ravu.error);
        // This return comes before stop_network, so a refused apply leaves the current connection
        // and its room id as they were.
        return;
    }
    // 3.
    stop_network();
    // 4.
    net = net_factory ? net_factory() : std::make_unique<NetworkPort>();
    // A missing key becomes an empty id, for which stop_network sends no close request; the
    // integer 42 becomes "42".
    const json id = room.value("room", json(""));
    network_room_id = id.is_string() ? id.get<std::string>() : id.dump();
    // 5. The room compares fingerprints that cover a downloaded catalogue.
    net->set_catalogue_in_force(ravu.catalogue_in_force);
    // The room id is already set here, so a join that fails at once still has its room closed,
    // through network_error, show_menu and stop_network.
    if (!net->join(data, room["address"].get<std::string>(), room["ticket"].get<std::string>(), port)) {
        network_error(net->failure().empty() ? std::string(Network::TEXT_BAD_INVITATION) : net->failure());
        return;
    }
    // 6.
    show_network_wait();
}

void Main::show_network_wait() {
    QWidget* p = modal_base(QStringLiteral("PARTIE PRIVÉE"), 570);
    // Keeping the pointer lets update_network tell this modal from one opened later.
    network_wait = modal;
    network_lobby = true;
    // The 660-unit panel shrinks to 426, which with 12 on the left leaves 12 on the right of the
    // 450-wide page.
    Logical::set_scale(p, 426.0 / 660.0);
    Logical::place(p, QRectF(12, 220, 660, 570));
    QLabel* status = paragraph(p, QString::fromStdString(net ? net->status() : std::string()),
                               QRectF(36, 100, 588, 63), 20, TEAL);
    // Without this, Qt could read markup into a status text that contains tags.
    status->setTextFormat(Qt::PlainText);
    labels["network_status"] = status;
    paragraph(p,
              QStringLiteral("Connexion au terrain en ligne… Chaque coach prépare son équipe ; vous validez "
                             "ensuite tous les deux JE SUIS PRÊT."),
              QRectF(36, 220, 588, 141), 19, TEXT);
    button(p, QStringLiteral("ANNULER"), QRectF(36, 483, 588, 51), [this] {
        stop_network();
        close_modal();
    });
}

// Runs one frame of the connection: tick first, then react to what the tick changed, so a failure
// or a start is handled in the same frame.
void Main::update_network(double dt) {
    // 1.
    if (quit_requested_ || !net) return;
    // 2.
    net->tick(dt);
    // 3.
    if (!net->failure().empty()) {
        network_error(net->failure());
        // Nothing below may run after a failure, because network_error goes through show_menu,
        // which resets net.
        return;
    }
    // 4.
    if (net->started()) {
        // Cleared before loading starts, so the next frame does not request the match page again.
        net->clear_started();
        load_screen([this] {
            // The connection may have ended by the time the task runs, hence the second check.
            if (net) start_match(false, true);
        });
    }
    // 5.
    if (network_lobby && modal && modal == network_wait) {
        // Looked up with find because clear_scene empties the table, and operator[] would insert a
        // null label.
        const auto it = labels.find("network_status");
        if (it != labels.end() && it->second) it->second->setText(QString::fromStdString(net->status()));
    }
    // 6.
    for (const std::string& text : net->take_notices())
        toast(text);
}

nlohmann::ordered_json Main::network_diagnostic(const std::string& message) const {
    // The ordered variant keeps the keys in the order they are set here.
    nlohmann::ordered_json d;
    d["version"] = VERSION;
    d["platform"] = platform_name();
    d["transport"] = net && net->transport() == "wss" ? "wss" : "enet";
    d["connected"] = net ? net->handshake_done() : false;
    std::string phase = net ? net->phase() : std::string();
    // The connection's own phase wins; the shell's simulation is asked only when that is empty and
    // a connection still exists.
    if (phase.empty() && net && sim) phase = sim->phase();
    d["phase"] = phase.empty() ? "connection" : phase;
    d["message"] = message;
    return d;
}

void Main::network_error(const std::string& message) {
    // 1-2. Only the fixed keys: never the ticket, the token or the address.
    last_diagnostic = network_diagnostic(message).dump();
    {
        std::ofstream out(profile_path().parent_path() / "network-last-error.json",
                          std::ios::binary | std::ios::trunc);
        // A file that cannot be opened is skipped; the copy button reads the string held in
        // memory.
        if (out) out << last_diagnostic;
    }
    // 3.
    show_menu();
    // 4.
    QWidget* p = modal_base(QStringLiteral("CONNEXION INTERROMPUE"), 490);
    // The modal is built after show_menu, whose clear_scene frees the layer of the modal open at
    // that point.
    Logical::set_scale(p, 426.0 / 660.0);
    Logical::place(p, QRectF(12, 240, 660, 490));
    paragraph(p, QString::fromStdString(message), QRectF(36, 104, 588, 169), 19, TEXT)
        ->setTextFormat(Qt::PlainText);
    button(
        p, QStringLiteral("MES AMIS"), QRectF(36, 313, 284, 53),
        [this] {
            close_modal();
            show_online("friends");
        },
        true);
    button(p, QStringLiteral("RETOUR"), QRectF(340, 313, 284, 53), [this] { close_modal(); });
    button(p, QStringLiteral("COPIER LE DIAGNOSTIC"), QRectF(36, 383, 588, 53), [this] {
        if (auto* clip = QGuiApplication::clipboard()) clip->setText(QString::fromStdString(last_diagnostic));
        toast("Diagnostic copié, sans identifiant ni mot de passe.");
    });
}

// The first flag has no effect here; only full_bleed reaches the canvas.
void Main::configure_display(bool, bool full_bleed) {
    canvas_->set_full_bleed(full_bleed);
}

} // namespace velkora
