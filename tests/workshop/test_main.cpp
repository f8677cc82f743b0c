#include <QApplication>
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/pdf/pdf_reader.h"

int main(int argc, char** argv) {
    // The tests' own PDF reader child, as the program is its own.
    if (velkora::PdfReader::requested(argc, argv)) return velkora::PdfReader::child_main(argc, argv);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
