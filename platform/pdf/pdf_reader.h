#pragma once
// One PDF page read by a separate process, so that a hanging or crashing PDF parser costs the
// game nothing but a message. On Linux and macOS the reader is the program itself, started with
// "--lire-pdf=SOURCE --page=N --destination=PNG"; on Windows the installed script
// "outils/lire_pdf.ps1" beside the executable. The caller's thread waits, the reader is killed
// after the time-out or when the caller cancels.
#include <QString>
#include <QStringList>
#include <atomic>
#include <string>

namespace velkora {

struct PdfReaderCommand {
    QString program;       // empty: no reader is installed
    QStringList arguments; // the reader's own arguments, before the source, destination and page
    bool script = false;   // the Windows script form: "-Source", "-Destination", "-Page"
};

struct PdfReadOutcome {
    bool started = false;
    bool timed_out = false;
    bool cancelled = false;
    int exit_code = -1;
    std::string output; // standard output and standard error together
};

class PdfReader {
public:
    static constexpr int TIMEOUT_MS = 60000;
    static constexpr const char* SWITCH = "--lire-pdf=";

    // The installed reader of this system.
    static PdfReaderCommand installed();
    // The argument list for one page (counted from 1) of `source`, written as a PNG at `destination`.
    static QStringList arguments(const PdfReaderCommand& command, const QString& source,
                                 const QString& destination, int page);
    // Runs the reader and waits (call it off the main thread). It is killed after `timeout_ms`, or
    // soon after `cancel` turns true.
    static PdfReadOutcome run(const PdfReaderCommand& command, const QString& source,
                              const QString& destination, int page, int timeout_ms = TIMEOUT_MS,
                              const std::atomic<bool>* cancel = nullptr);

    // The reader's side, in the child process: `args` holds "--lire-pdf=…", "--page=…",
    // "--destination=…". Returns the exit code; an error is written to standard error.
    static bool requested(int argc, char** argv);
    static int child_main(int argc, char** argv);
};

} // namespace velkora
