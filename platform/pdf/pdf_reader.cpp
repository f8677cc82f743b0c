/*
 * Reads one PDF page in a child process and holds both ends of that exchange. The parent takes a
 * command from installed(); run() adds the arguments, starts the process and polls it until it
 * ends, times out or is cancelled. Where the command is this same executable, requested()
 * recognises the switch and child_main() renders the page. The two sides meet through the
 * arguments, the PNG file, the output text and the exit code.
 */
#include "platform/pdf/pdf_reader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/pdf/pdf_page.h"

#ifdef _WIN32
#include <QCryptographicHash>
#include <QFile>
#include <windows.h>
#endif

namespace velkora {

namespace {
constexpr int RENDER_SIDE = 1800;

// Returns the text after the first argument that begins with `prefix`: "--page=3" with prefix
// "--page=" gives "3". A missing argument and one with no value both give an empty string.
QString value_of(int argc, char** argv, const char* prefix) {
    const std::size_t n = std::strlen(prefix);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], prefix, n) == 0) return QString::fromLocal8Bit(argv[i] + n);
    return {};
}
} // namespace

PdfReaderCommand PdfReader::installed() {
    PdfReaderCommand c;
#ifdef _WIN32
    // The script beside the executable, run by the system's own PowerShell (the system folder from
    // the OS, not from the environment), and only when it is the script this build shipped.
    const QString script = QCoreApplication::applicationDirPath() + QStringLiteral("/outils/lire_pdf.ps1");
    QFile file(script);
    if (!file.open(QIODevice::ReadOnly)) return c;
#ifdef VELKORA_PDF_SCRIPT_SHA256
    const QByteArray digest = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
    if (digest != QByteArray(VELKORA_PDF_SCRIPT_SHA256)) return c;
#else
    // Without a digest set at build time no script is accepted, and the empty program makes run()
    // return with `started` false.
    return c;
#endif
    wchar_t system[MAX_PATH];
    const UINT n = GetSystemDirectoryW(system, MAX_PATH);
    // On success the call returns the length without the terminator; a result of MAX_PATH or more
    // is the size it would have needed, and the buffer then holds no usable path.
    if (n == 0 || n >= MAX_PATH) return c;
    c.program =
        QString::fromWCharArray(system, int(n)) + QStringLiteral("/WindowsPowerShell/v1.0/powershell.exe");
    c.arguments = {QStringLiteral("-NoProfile"),   QStringLiteral("-NonInteractive"),
                   QStringLiteral("-WindowStyle"), QStringLiteral("Hidden"),
                   QStringLiteral("-File"),        QDir::toNativeSeparators(script)};
    c.script = true;
#else
    c.program = QCoreApplication::applicationFilePath();
#endif
    return c;
}

QStringList PdfReader::arguments(const PdfReaderCommand& command, const QString& source,
                                 const QString& destination, int page) {
    QStringList out = command.arguments;
    const QString absolute = QFileInfo(source).absoluteFilePath();
    // The script takes each name and value as two arguments, while child_main() looks for a prefix
    // and needs them joined, as in "--page=3".
    if (command.script)
        out << QStringLiteral("-Source") << QDir::toNativeSeparators(absolute)
            << QStringLiteral("-Destination") << QDir::toNativeSeparators(destination)
            << QStringLiteral("-Page") << QString::number(page);
    else
        out << QString::fromLatin1(SWITCH) + absolute << QStringLiteral("--page=") + QString::number(page)
            << QStringLiteral("--destination=") + destination;
    return out;
}

PdfReadOutcome PdfReader::run(const PdfReaderCommand& command, const QString& source,
                              const QString& destination, int page, int timeout_ms,
                              const std::atomic<bool>* cancel) {
    PdfReadOutcome out;
    if (command.program.isEmpty()) return out;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProgram(command.program);
    process.setArguments(arguments(command, source, destination, page));
    process.start();
    if (!process.waitForStarted(10000)) {
        out.output = process.errorString().toStdString();
        return out;
    }
    out.started = true;
    QElapsedTimer clock;
    clock.start();
    QByteArray collected;
    // Waiting in slices of 50 ms lets the loop notice a cancel or the time-out soon after it
    // happens.
    while (!process.waitForFinished(50)) {
        collected += process.readAll();
        // The pipe is drained on each pass but the first 65536 bytes are what is kept, so a reader
        // that prints without end cannot grow this buffer without limit.
        if (collected.size() > 65536) collected = collected.left(65536);
        if (cancel && cancel->load()) out.cancelled = true;
        if (clock.elapsed() >= timeout_ms) out.timed_out = true;
        if (out.cancelled || out.timed_out) {
            process.kill();
            // The wait after the kill lets the process be reaped before QProcess is destroyed.
            // This path leaves `output` empty and `exit_code` at -1.
            process.waitForFinished(5000);
            return out;
        }
        // waitForFinished() also returns false for a process that has already ended; without this
        // check the loop would run on until the time-out and report a finished read as timed out.
        if (process.state() == QProcess::NotRunning) break;
    }
    collected += process.readAll();
    out.output = collected.left(65536).toStdString();
    // exitCode() has a meaning after a normal exit alone, so a crash is reported as -1.
    out.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return out;
}

bool PdfReader::requested(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], SWITCH, std::strlen(SWITCH)) == 0) return true;
    return false;
}

// Exit codes: 0 page written, 2 bad arguments, 3 unreadable PDF, 4 page past the end, 5 rendering
// or saving failed.
int PdfReader::child_main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Only the reader's own line reaches the parent's message.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // QGuiApplication takes argc by reference and removes the options Qt itself recognises, so the
    // values below are read from what remains.
    QGuiApplication app(argc, argv);
    const QString source = value_of(argc, argv, SWITCH);
    const QString destination = value_of(argc, argv, "--destination=");
    bool ok = false;
    const int page = value_of(argc, argv, "--page=").toInt(&ok);
    if (source.isEmpty() || destination.isEmpty() || !ok || page < 1) {
        std::fputs("arguments invalides", stderr);
        return 2;
    }
    const int pages = pdf_page_count(source);
    if (pages < 0) {
        std::fputs("le fichier n’est pas un PDF lisible", stderr);
        return 3;
    }
    if (page > pages) {
        std::fprintf(stderr, "la page %d n’existe pas (%d page%s)", page, pages, pages > 1 ? "s" : "");
        return 4;
    }
    // Pages count from 1 on the command line and from 0 in render_pdf_page(), so page 1 becomes 0.
    const QImage image = render_pdf_page(source, page - 1, RENDER_SIDE);
    if (image.isNull() || !image.save(destination, "PNG")) {
        std::fputs("la page ne peut pas être rendue", stderr);
        return 5;
    }
    return 0;
}

} // namespace velkora
