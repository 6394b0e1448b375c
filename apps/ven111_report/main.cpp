// ven111-report: the VEN111 commission report without a window, for scheduled
// runs and for checking the report's output. Writes the PDF, the rows and the
// summary per price table as a workbook to read, and both as raw CSV.
#include "arguments.h"
#include "batch_run.h"
#include "interruption.h"

#include "db/error.h"
#include "report/error.h"

#include <QGuiApplication>
#include <csignal>
#include <cstdio>

namespace {

void printError(const QString &message)
{
    std::fprintf(stderr, "ven111-report: %s\n", message.toUtf8().constData());
}

// Fonts and the PDF writer need a GUI application; without a display the
// offscreen platform serves.
void chooseHeadlessPlatform()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// A file past the size limit (ulimit -f) or a pipe whose reader has gone
// would end the tool without a word; ignored, the write fails and is reported.
void reportFileSignalsAsErrors()
{
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
}

int interruptedExit()
{
    const int signal = interruptingSignal();
    printError(QStringLiteral("interrompido (%1): nenhum arquivo foi gravado")
                   .arg(QString::fromUtf8(signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "sinal")));
    return 128 + signal;
}

int reportFailure(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const UsageError &error) {
        printError(error.message());
        std::fputs(usageText().toUtf8().constData(), stderr);
        return 2;
    } catch (const ven111::InvalidFilter &error) {
        printError(error.message());
    } catch (const db::Error &error) {
        printError(error.message());
    } catch (const report::Error &error) {
        printError(error.message());
    } catch (const std::exception &error) {
        printError(QString::fromUtf8(error.what()));
    }
    return 1;
}

// --help and --version answer before Qt starts, so they need no display nor
// runtime folder and print nothing else. Anything the raw command line does
// not parse (a Qt option such as -platform) is left to the full check below,
// made once Qt has taken its own options.
bool answeredHelpOrVersion(int argc, char *argv[])
{
    QStringList raw;
    for (int i = 0; i < argc; ++i)
        raw << QString::fromLocal8Bit(argv[i]);
    try {
        const BatchArguments arguments = parseArguments(raw);
        if (!arguments.help && !arguments.version)
            return false;
        std::fputs((arguments.help ? usageText() : versionText()).toUtf8().constData(), stdout);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (answeredHelpOrVersion(argc, argv))
        return 0;
    reportFileSignalsAsErrors();
    chooseHeadlessPlatform();
    QGuiApplication app(argc, argv);
    installInterruption();
    try {
        const BatchArguments arguments = parseArguments(QGuiApplication::arguments());
        if (arguments.help || arguments.version) {
            std::fputs((arguments.help ? usageText() : versionText()).toUtf8().constData(), stdout);
            return 0;
        }
        runBatch(arguments);
        return 0;
    } catch (...) {
        // Whatever failed after a stop signal failed because of it.
        if (interruptingSignal() != 0)
            return interruptedExit();
        return reportFailure(std::current_exception());
    }
}
