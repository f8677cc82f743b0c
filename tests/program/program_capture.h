#pragma once
// Pictures of the program's test modes, and the pixel checks made on them.
#include <QColor>
#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "program_run.h"

namespace velkora::test {

struct Shot {
    RunResult run;
    QImage image;
};

// `--qa=MODE --capture` on the test data folder `user`; the picture is named after the mode up to
// any "=". Nothing is run without xvfb-run.
inline Shot capture_in(const std::filesystem::path& user, const std::string& mode) {
    if (!xvfb_present()) return {};
    const auto png = user / (mode.substr(0, mode.find('=')) + ".png");
    Shot s;
    s.run = run(display_command(user.string(), "--qa=" + mode + " --capture='" + png.string() + "'"));
    s.image = QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_RGB32);
    return s;
}

// The same in a fresh data folder of its own, removed afterwards.
inline Shot capture(const std::string& mode) {
    const auto dir = fresh_dir("shot-" + mode.substr(0, mode.find('=')));
    Shot s = capture_in(dir, mode);
    std::filesystem::remove_all(dir);
    return s;
}

inline bool near(QRgb pixel, QColor expected, int tolerance = 12) {
    const QColor c(pixel);
    return std::abs(c.red() - expected.red()) <= tolerance &&
           std::abs(c.green() - expected.green()) <= tolerance &&
           std::abs(c.blue() - expected.blue()) <= tolerance;
}

} // namespace velkora::test
