// Friend links: the code of a link in every form, the pending invitation kept in its file, and
// its acceptance against the test game API.
#include "api_fixture.h"
#include "online/game_social.h"

namespace velkora::test {
namespace {

using json = nlohmann::json;

const std::string CODE = "AbCdEfGhIjKlMnOpQrStUvWxYz012_-9";

TEST(FriendLinks, CodesOfBareCodesAndLinks) {
    NetSettings::set_game_api_origin("https://jeu.example");
    const std::pair<std::string, std::string> rows[] = {
        {CODE, CODE},
        {"  " + CODE + "\r\n", CODE},
        {"https://jeu.example/game/friend?code=" + CODE, CODE},
        {"https://jeu.example/game/?x=1&friend=" + CODE + "&code=zz", CODE},
        {"zavevodevez://friend?code=" + CODE, CODE},
        {"zavevodevez://friend?code=" + CODE.substr(0, 31) + "%2D", CODE.substr(0, 31) + "-"},
        {"zavevodevez://friend?code=" + CODE + "?code=autre", CODE},
        // The first code key decides, even when it is invalid.
        {"zavevodevez://friend?code=court&friend=" + CODE, ""},
        {"https://autre.example/game/friend?code=" + CODE, ""},
        {"zavevodevez://friend?x=" + CODE, ""},
        {CODE.substr(1), ""},
        {CODE + "!", ""},
        {"", ""},
    };
    for (const auto& [value, code] : rows)
        EXPECT_EQ(GameSocial::link_code(value), code) << value;
    NetSettings::set_game_api_origin("");
}

class FriendLinkService : public ApiClientTest {};

TEST_F(FriendLinkService, APendingCodeSurvivesARestartUntilTheServerAnswers) {
    const auto file = folder / GameSocial::PENDING_FILE;
    {
        GameSocial social;
        social.setup(client.get(), "zavevodevez://friend?code=" + CODE);
        EXPECT_EQ(social.pending, CODE);
        EXPECT_EQ(read_all(file), CODE); // the bare code, no quotes, no line end
        social.receive("pas un lien"); // ignored
        EXPECT_EQ(social.pending, CODE);
    }
    GameSocial again;
    again.setup(client.get());
    EXPECT_EQ(again.pending, CODE);
    // Signed out: nothing to do, the code stays.
    json answer = nullptr;
    again.accept_pending([&](const json& r) { answer = r; });
    EXPECT_EQ(answer, json::object());
    EXPECT_EQ(again.pending, CODE);
    // An unknown code is refused for good (410): code and file go.
    sign_in("rin");
    answer = nullptr;
    again.accept_pending([&](const json& r) { answer = r; });
    ASSERT_TRUE(pump_until([&] { return !answer.is_null(); }));
    EXPECT_EQ(answer.value("http_status", 0), 410);
    EXPECT_TRUE(again.pending.empty());
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(FriendLinkService, AnAcceptedLinkMakesFriendsAndAStalledOneIsKept) {
    // Another account's link.
    server.seed({{"handle", "sol"}, {"password", "mot-de-passe"}});
    const std::string sol = server.login("sol", "mot-de-passe");
    const std::string url = server.api("POST", "/friends/link", json::object(), sol).json().value("url", "");
    const std::string code = GameSocial::link_code(url.substr(url.find("?")).insert(0, "zavevodevez://friend"));
    ASSERT_EQ(code.size(), 32u) << url;
    sign_in("rin");
    GameSocial social;
    social.setup(client.get());
    social.receive(code);
    // A failure without an answer keeps the code for the next try.
    server.fault("/friends/link-accept", "status500");
    json answer = nullptr;
    social.accept_pending([&](const json& r) { answer = r; });
    ASSERT_TRUE(pump_until([&] { return !answer.is_null(); }));
    EXPECT_EQ(social.pending, code);
    answer = nullptr;
    social.accept_pending([&](const json& r) { answer = r; });
    ASSERT_TRUE(pump_until([&] { return !answer.is_null(); }));
    EXPECT_EQ(answer["friend"].value("handle", ""), "sol");
    EXPECT_TRUE(social.pending.empty());
}

TEST(FriendLinks, SharingCopiesAValidLinkOnly) {
    GameSocial social;
    std::string copied;
    social.clipboard = [&](const std::string& t) { copied = t; };
    EXPECT_FALSE(social.share("zavevodevez://friend?code=" + CODE));
    EXPECT_EQ(copied, "zavevodevez://friend?code=" + CODE);
    copied.clear();
    EXPECT_FALSE(social.share("https://ailleurs.example/"));
    EXPECT_TRUE(copied.empty());
}

} // namespace
} // namespace velkora::test
