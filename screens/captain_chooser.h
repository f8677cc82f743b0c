#pragma once
// The captain image chooser "IMAGE DU CAPITAINE": import a photo from the device, go back to the
// automatic image, or pick an owned player's portrait; and the error modal of a refused photo.
#include <QString>
#include <functional>

namespace velkora {

class Main;

class CaptainChooser {
public:
    static constexpr double PORTRAIT = 60;
    static constexpr double ROW_H = 76;

    // Registers the "captain_image" opener and the "captain-image" test mode.
    static void install(Main& game);

    static void show(Main& game);
    static void show_error(Main& game);
    // Imports `path`: on success stores the choice and closes the modal, else the error modal.
    static void import_photo(Main& game, const QString& path);

    // Opens the system's file chooser for one existing photo and calls `chosen` with its path
    // (never on a cancel). Tests replace it.
    using FilePicker = std::function<void(Main& game, std::function<void(const QString&)> chosen)>;
    static FilePicker& file_picker();
    // The default picker: Qt's file dialog at 80 % of the window, freed after a choice or a cancel.
    static void system_file_picker(Main& game, std::function<void(const QString&)> chosen);
    static const QString FILTER;
};

} // namespace velkora
