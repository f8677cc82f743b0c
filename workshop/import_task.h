#pragma once
#include <QFile>
#include <QString>
#include <atomic>
#include <string>
#include <thread>

#include "workshop/plan/layout_import.h"

namespace velkora {

// One worker thread: reading a file (a PDF page through the reader, or an image), or the
// automatic analysis of an image. It touches nothing of the editor; the editor takes its result
// once `done` is set.
class ImportTask {
public:
    enum Kind { load, analyse };
    explicit ImportTask(Kind k) : kind(k) {}
    ~ImportTask() {
        cancel = true;
        if (thread.joinable()) thread.join();
        drop_temporary();
    }
    void drop_temporary() {
        if (!temporary.isEmpty()) QFile::remove(temporary);
    }

    const Kind kind;
    std::thread thread;
    std::atomic<bool> done{false}, cancel{false};
    std::atomic<int> stage{-1};
    QString temporary; // the PDF page's image, removed on every outcome
    RgbImage image;
    std::string error;
    PlanDetection found;
};

} // namespace velkora
