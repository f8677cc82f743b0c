// Qt loads the image plugins and Qt Pdf through the application object; the user data folder is a
// fresh temporary one, so that no downloaded official catalogue of this machine takes part.
#include <QCoreApplication>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("velkora-plan-tests-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    setenv("VELKORA_TEST_DATA", dir.c_str(), 1);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return rc;
}
