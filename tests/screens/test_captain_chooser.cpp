// The captain image chooser from the home screen's pill, photo import and its error modal, and
// the captain check button of the club screens.
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <fstream>
#include <iterator>

#include "../shell/image_fixture.h"
#include "screens/captain_chooser.h"
#include "screens/captain_ui.h"
#include "screens_fixture.h"
#include "shell/captain_avatar.h"
#include "shell/picture_view.h"
#include "shell/portrait_atlas.h"

namespace velkora::test {
namespace {

using nlohmann::json;

// Returns the file's exact bytes, since binary mode leaves line endings alone, so two reads can be
// compared to show that a save did not change. A file that cannot be opened gives an empty string,
// because the iterators over a failed stream are already at the end.
std::string file_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class CaptainChooserTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        photos = temp_folder("photos");
    }
    // The picker installed by pick() captures this fixture, so the system one must be put back
    // before the fixture goes; otherwise a later tap would call into a destroyed object. The
    // error_code overload keeps a failed clean-up from throwing.
    void TearDown() override {
        CaptainChooser::file_picker() = CaptainChooser::system_file_picker;
        ScreensTest::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(photos, ec);
    }
    void open_home() {
        shown();
        CaptainChooser::install(*game);
        frame(0);
    }
    // The file chooser answers with `path` (or is cancelled with an empty one).
    void pick(const std::filesystem::path& path) {
        // The path is captured by value, so callers may pass a temporary. The answer is given
        // before the picker returns, and a cancelled choice still counts in dialogs but never
        // calls chosen.
        CaptainChooser::file_picker() = [this, path](Main&, std::function<void(const QString&)> chosen) {
            ++dialogs;
            if (!path.empty()) chosen(QString::fromStdString(path.string()));
        };
    }
    void open_chooser() {
        // A failed ASSERT in a helper returns from the helper alone; the calling test goes on and
        // fails at its own next check.
        ASSERT_TRUE(tap(QStringLiteral("Changer l’image du capitaine")));
        frames(2);
        ASSERT_TRUE(modal_titled("IMAGE DU CAPITAINE"));
    }
    // A missing pill gives a null image, so it shows up as a failed comparison with a portrait and
    // not as a null dereference.
    QImage pill() {
        auto* p = home()->findChild<PictureView*>(QStringLiteral("CaptainPicture"));
        return p ? p->image() : QImage();
    }
    bool modal_titled(const char* text) {
        // game->modal is null once a modal has closed, so it is tested before the label search.
        return game->modal && find_label(game->modal, QString::fromUtf8(text));
    }
    QImage tile_of(const std::string& id) { return PortraitAtlas::tile(game->ravu.players[id]); }
    std::string team() { return game->ravu.active_team; }

    std::filesystem::path photos;
    int dialogs = 0;
};

TEST_F(CaptainChooserTest, PillOpensTheChooserAndAPlayerBecomesTheImage) {
    open_home();
    // Read before a choice is made: with no entry for the team the pill shows this captain's
    // portrait, and the automatic image must bring the same one back later.
    const std::string captain = game->ravu.captain_id();
    EXPECT_EQ(pill(), tile_of(captain));
    open_chooser();
    EXPECT_NE(
        find_label(game->modal,
                   QStringLiteral("Choisis une image pour ce collectif. La photo de ta fiche Team reste "
                                  "inchangée.")),
        nullptr);
    for (const char* text : {"CHOISIR UNE PHOTO", "IMAGE AUTOMATIQUE", "RETOUR"})
        EXPECT_NE(button(QString::fromUtf8(text)), nullptr) << text;
    // One row per owned player with a record, in owned order, with his portrait.
    const json owned = game->ravu.state["owned"];
    const auto rows = game->modal->findChildren<MenuButton*>(QStringLiteral("CaptainPlayer"));
    // This has to be an ASSERT: the loop below uses the row number as an index into owned, so
    // extra rows would read past the end of the array.
    ASSERT_EQ(rows.size(), static_cast<qsizetype>(owned.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const std::string id = owned[static_cast<std::size_t>(i)];
        EXPECT_EQ(rows[i]->accessibleName().toStdString(), game->ravu.players[id]["nom"].get<std::string>());
        auto* face = rows[i]->findChild<PictureView*>(QStringLiteral("CaptainPlayerPortrait"));
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(Logical::rect(face).size(), QSizeF(60, 60));
    }
    // A tap on the third player stores him, saves, closes and shows him in the pill.
    const std::string third = owned[2];
    // The tap closes the modal that holds the rows, so the pointers in rows must not be used after
    // this.
    ASSERT_TRUE(tap(rows[2]->accessibleName()));
    frames(2);
    EXPECT_EQ(game->modal, nullptr);
    // The map goes from team id to an object with one key, "player" here and "image" for an
    // imported photo.
    EXPECT_EQ(game->captain_avatars, json({{team(), {{"player", third}}}}));
    // The profile on disk is compared as well as the map in memory, so a choice that was never
    // saved is caught.
    EXPECT_EQ(json::parse(file_text(folder / "profil.json"))["captain_avatars"],
              json({{team(), {{"player", third}}}}));
    EXPECT_EQ(pill(), tile_of(third));
    // IMAGE AUTOMATIQUE goes back to the captain's portrait.
    open_chooser();
    ASSERT_TRUE(tap(QStringLiteral("IMAGE AUTOMATIQUE")));
    frames(2);
    EXPECT_EQ(game->modal, nullptr);
    // The automatic image is the absence of an entry: the team's key is removed, not set to a null
    // or a special value.
    EXPECT_EQ(game->captain_avatars, json::object());
    EXPECT_EQ(pill(), tile_of(captain));
    // RETOUR changes nothing; neither does a cancelled file chooser.
    open_chooser();
    pick({});
    ASSERT_TRUE(tap(QStringLiteral("CHOISIR UNE PHOTO")));
    frames(2);
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(modal_titled("IMAGE DU CAPITAINE"));
    ASSERT_TRUE(tap(QStringLiteral("RETOUR")));
    frames(2);
    EXPECT_EQ(game->modal, nullptr);
    EXPECT_EQ(game->captain_avatars, json::object());
}

TEST_F(CaptainChooserTest, ImportedPhotoShowsInThePill) {
    open_home();
    open_chooser();
    QImage photo = solid(1200, 900, Qt::white);
    // The red square is centred on the photo: 300 + 600 / 2 = 600 is half of 1200, and 150 + 600 /
    // 2 = 450 is half of 900. The middle of the pill is therefore red whether the photo is cropped
    // or squeezed. The temporary painter ends with this statement, before the image is encoded.
    QPainter(&photo).fillRect(300, 150, 600, 600, QColor(0xd0, 0x20, 0x20));
    pick(write_file(photos / "moi.jpg", encoded(photo, "jpeg")));
    ASSERT_TRUE(tap(QStringLiteral("CHOISIR UNE PHOTO")));
    frames(2);
    EXPECT_EQ(game->modal, nullptr);
    const json entry = game->captain_avatars[team()];
    ASSERT_TRUE(entry.contains("image"));
    // rfind with start position 0 can match only at the beginning, so this is a prefix test.
    EXPECT_EQ(entry["image"].get<std::string>().rfind("/9j/", 0), 0u);
    EXPECT_EQ(json::parse(file_text(folder / "profil.json"))["captain_avatars"][team()], entry);
    const QImage shown_image = pill();
    ASSERT_EQ(shown_image.size(), QSize(192, 192));
    // The colour is compared with a tolerance because JPEG coding and scaling shift it slightly.
    EXPECT_TRUE(near(shown_image.pixel(96, 96), QColor(0xd0, 0x20, 0x20)));
    // The home screen's refresh keeps the same decoded picture.
    frames(40);
    // Copies of a QImage that share their data have the same cacheKey, while a photo decoded again
    // would get a new one even with equal pixels.
    EXPECT_EQ(pill().cacheKey(), shown_image.cacheKey());
}

TEST_F(CaptainChooserTest, SystemFileChooserForOnePhotoIsDiscardedAfterUse) {
    open_home();
    const auto photo =
        write_file(photos / "Equipe.PNG", encoded(solid(300, 300, QColor(0x20, 0x40, 0xd0)), "png"));
    // Looked up afresh each time, because a finished dialog is deleted and an earlier pointer to
    // it would dangle. pick() is not called in this test, so the system picker answers.
    auto dialog = [this] { return game->window()->findChild<QFileDialog*>(); };
    // A cancel leaves the chooser as it was.
    open_chooser();
    ASSERT_TRUE(tap(QStringLiteral("CHOISIR UNE PHOTO")));
    frames(2);
    QFileDialog* d = dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->nameFilters(), QStringList{CaptainChooser::FILTER});
    EXPECT_EQ(d->fileMode(), QFileDialog::ExistingFile);
    // Without this flag, name filters ignore case, so an upper-case extension such as that of
    // Equipe.PNG can match a lower-case pattern.
    EXPECT_FALSE(d->filter().testFlag(QDir::CaseSensitive));
    EXPECT_EQ(d->size(), game->window()->size() * 0.8);
    d->reject();
    frames(2);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_TRUE(modal_titled("IMAGE DU CAPITAINE"));
    // A chosen file (typed as a user would; upper-case extension) is imported, and the dialog goes.
    ASSERT_TRUE(tap(QStringLiteral("CHOISIR UNE PHOTO")));
    frames(2);
    d = dialog();
    ASSERT_NE(d, nullptr);
    // This is the object name of the line edit inside Qt's own widget dialog; a native dialog
    // would have no such child.
    auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(QString::fromStdString(photo.string()));
    // accept() is protected in QFileDialog but public in QDialog. The call through the base class
    // is virtual, so it still runs the file dialog's own version.
    static_cast<QDialog*>(d)->accept();
    frames(2);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(game->modal, nullptr);
    EXPECT_TRUE(near(pill().pixel(96, 96), QColor(0x20, 0x40, 0xd0)));
}

TEST_F(CaptainChooserTest, RefusedPhotosShowTheErrorAndChangeNothing) {
    open_home();
    const std::string kept = game->ravu.state["owned"][1];
    // A choice is stored first, so that "nothing changed" is measured against a real entry and not
    // against an empty map.
    CaptainAvatar::choose(*game, {{"player", kept}});
    const std::string profile = file_text(folder / "profil.json");
    QByteArray big = encoded(solid(40, 40, Qt::red), "png");
    // Zeros after the image bring the file to 15000001 bytes, one more than 15 million, while the
    // PNG at its start stays whole. Size is thus what sets this file apart.
    big.append(QByteArray(15000001 - big.size(), '\0'));
    QByteArray corrupt = encoded(noise(300, 60), "jpeg");
    // The 200 bytes are overwritten from one third of the way in, so the file still starts as a
    // JPEG and the damage is met only further on.
    for (int i = corrupt.size() / 3; i < corrupt.size() / 3 + 200; ++i)
        corrupt[i] = static_cast<char>(0xFF);
    // Each row fails in its own way: too many bytes, no bytes, text under a .png name, a claimed
    // 30000 x 30000 = 900 million pixels, and damaged picture data.
    const struct {
        const char* name;
        QByteArray bytes;
    } refused[] = {
        {"big.png", big},
        {"empty.png", QByteArray()},
        {"text.png", QByteArray("bonjour\n")},
        {"huge.png", png_claiming(30000, 30000)},
        {"corrupt.jpg", corrupt},
    };
    for (const auto& r : refused) {
        open_chooser();
        pick(write_file(photos / r.name, r.bytes));
        ASSERT_TRUE(tap(QStringLiteral("CHOISIR UNE PHOTO")));
        frames(2);
        ASSERT_TRUE(modal_titled("PHOTO NON CHARGÉE")) << r.name;
        EXPECT_NE(
            find_label(game->modal, QStringLiteral("Choisis une image PNG, JPEG ou WebP de moins de 15 Mo.")),
            nullptr);
        EXPECT_EQ(file_text(folder / "profil.json"), profile) << r.name;
        EXPECT_EQ(game->captain_avatars, json({{team(), {{"player", kept}}}})) << r.name;
        EXPECT_EQ(pill(), tile_of(kept)) << r.name;
        // RETOUR reopens the chooser.
        ASSERT_TRUE(tap(QStringLiteral("RETOUR")));
        frames(2);
        EXPECT_TRUE(modal_titled("IMAGE DU CAPITAINE")) << r.name;
        // Closes the reopened chooser so that the next round starts from the home screen, where
        // open_chooser() taps the pill.
        game->close_modal();
    }
    // A file that is gone by the time it is read.
    open_chooser();
    // This path is never written, so the read itself fails; it must end in the same error modal as
    // a bad picture.
    pick(photos / "disparue.png");
    ASSERT_TRUE(tap(QStringLiteral("CHOISIR UNE PHOTO")));
    frames(2);
    EXPECT_TRUE(modal_titled("PHOTO NON CHARGÉE"));
    EXPECT_EQ(file_text(folder / "profil.json"), profile);
}

// The chooser and the error modal at 450 x 900 and at 900 x 1800: every part twice as large at
// twice the place.
TEST_F(CaptainChooserTest, SameLayoutAtTwiceTheSize) {
    open_home();
    for (const bool error : {false, true}) {
        SCOPED_TRACE(error ? "error" : "chooser");
        game->window()->resize(450, 900);
        game->canvas()->relayout();
        if (error)
            CaptainChooser::show_error(*game);
        else
            CaptainChooser::show(*game);
        frames(2);
        // Collects the visible buttons, pictures and labels in window coordinates. The walk over
        // the same widget tree gives the same order both times, so entry i of both lists is the
        // same widget.
        auto geometry = [this] {
            std::vector<QRect> out;
            for (QWidget* w : game->modal->findChildren<QWidget*>())
                if (w->isVisible() && (qobject_cast<MenuButton*>(w) || qobject_cast<PictureView*>(w) ||
                                       qobject_cast<QLabel*>(w)))
                    out.push_back(QRect(w->mapTo(game->window(), QPoint(0, 0)), w->size()));
            return out;
        };
        const std::vector<QRect> small = geometry();
        game->window()->resize(900, 1800);
        game->canvas()->relayout();
        frames(2);
        const std::vector<QRect> large = geometry();
        ASSERT_EQ(small.size(), large.size());
        // Keeps the comparison from passing on an empty or nearly empty list.
        ASSERT_GE(small.size(), 3u);
        for (std::size_t i = 0; i < small.size(); ++i) {
            // Rounding by half a pixel at the small size becomes one pixel when doubled, and the
            // large size may add another half: 1.5 in all, within the tolerance of 2.
            EXPECT_NEAR(large[i].x(), 2 * small[i].x(), 2) << i;
            EXPECT_NEAR(large[i].y(), 2 * small[i].y(), 2) << i;
            EXPECT_NEAR(large[i].width(), 2 * small[i].width(), 2) << i;
            EXPECT_NEAR(large[i].height(), 2 * small[i].height(), 2) << i;
        }
    }
}

// A club screen as the captain button sees it.
class FakeClubScreen : public QWidget, public CaptainHost {
public:
    explicit FakeClubScreen(Main& g) : game(g) {}
    Main& captain_game() override { return game; }
    // Counts the calls, so the tests can tell which clicks ask the host to redraw its captain
    // markers.
    void refresh_captain_markers() override { ++refreshes; }
    Main& game;
    int refreshes = 0;
};

class CaptainButton : public ScreensTest {};

TEST_F(CaptainButton, NamesTheCaptainAndNeverLeavesTheTeamWithout) {
    shown();
    Main& g = *game;
    FakeClubScreen screen(g);
    const json owned = g.ravu.state["owned"];
    const std::string first = g.ravu.captain_id(), other = owned[3];
    // The steps below need a player who is not yet captain, so a fixture that breaks this stops
    // the test here.
    ASSERT_NE(first, other);
    // The screen is passed twice because it plays two parts, the captain host and the parent
    // widget.
    QCheckBox* mine = CaptainUi::choice(screen, &screen, first, QRectF(0, 0, 300, 48));
    QCheckBox* theirs = CaptainUi::choice(screen, &screen, other, QRectF(0, 60, 300, 48));
    EXPECT_EQ(mine->text(), QStringLiteral("CAPITAINE DE L’ÉQUIPE"));
    EXPECT_EQ(mine->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(mine->isChecked());
    EXPECT_FALSE(theirs->isChecked());
    // Checking another player makes him captain.
    theirs->click();
    EXPECT_EQ(g.ravu.captain_id(), other);
    EXPECT_EQ(g.feed.front(), g.ravu.players[other]["nom"].get<std::string>() + " est capitaine.");
    EXPECT_TRUE(theirs->isChecked());
    EXPECT_EQ(screen.refreshes, 1);
    // Unchecking keeps the captain and says how to change him.
    theirs->click();
    // click() has already unticked the box by the time the refusal is handled, so the tick seen
    // below was put back.
    EXPECT_EQ(g.ravu.captain_id(), other);
    EXPECT_TRUE(theirs->isChecked());
    EXPECT_EQ(g.feed.front(), "Pour changer de capitaine, coche un autre joueur.");
    // A refused uncheck also refreshes the markers, which takes the count from 1 to 2.
    EXPECT_EQ(screen.refreshes, 2);
    // A button made before the active team changed only unchecks itself.
    const std::string team = g.ravu.active_team;
    // The button still belongs to the old team while the game has moved to another, so its click
    // must cause neither a toast nor a refresh.
    g.ravu.active_team = "another-team";
    const std::size_t toasts = g.feed.size();
    theirs->click();
    EXPECT_FALSE(theirs->isChecked());
    EXPECT_EQ(g.ravu.captain_id(), other);
    EXPECT_EQ(g.feed.size(), toasts);
    EXPECT_EQ(screen.refreshes, 2);
    g.ravu.active_team = team;
}

TEST_F(CaptainButton, UnavailableAndRefusedPlayers) {
    shown();
    Main& g = *game;
    FakeClubScreen screen(g);
    const std::string shared = g.ravu.state["owned"][4];
    // The flag is set before the button is made, and the button then comes out disabled.
    g.ravu.players[shared]["team_unavailable"] = true;
    QCheckBox* off = CaptainUi::choice(screen, &screen, shared, QRectF(0, 0, 300, 48));
    EXPECT_FALSE(off->isEnabled());
    // A player the club refuses (not owned): its error, and the check shows the truth.
    const std::string captain = g.ravu.captain_id();
    QCheckBox* stranger = CaptainUi::choice(screen, &screen, "inconnu", QRectF(0, 60, 300, 48));
    stranger->click();
    EXPECT_FALSE(stranger->isChecked());
    EXPECT_EQ(g.feed.front(), "Ce joueur n’est pas disponible dans cette équipe.");
    EXPECT_EQ(g.ravu.captain_id(), captain);
    // As with the refused uncheck, a refused player still leads to one refresh.
    EXPECT_EQ(screen.refreshes, 1);
}

} // namespace
} // namespace velkora::test
