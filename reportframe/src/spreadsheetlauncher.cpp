/*
 * Opens a finished workbook in a desktop program, by way of a replaceable runner that starts
 * processes. The launcher asks the runner for the desktop's handler of the xlsx type and starts
 * xdg-open only when there is one; a separate path starts soffice directly. Both report whether a
 * program was started, not whether it showed the file.
 */
#include "reportframe/spreadsheetlauncher.h"

#include <QFileInfo>
#include <QProcess>

using namespace Qt::StringLiterals;

namespace reportframe {

namespace {

class SystemProgramRunner : public ProgramRunner {
public:
    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        return QProcess::startDetached(program, arguments);
    }

    std::optional<QString> run(const QString &program, const QStringList &arguments, int timeoutMs) override
    {
        QProcess process;
        process.start(program, arguments, QIODevice::ReadOnly);
        // Also false when the program could not be started, so a missing xdg-mime ends here as no
        // answer.
        if (!process.waitForFinished(timeoutMs)) {
            process.kill();
            // Gives the killed process up to a second to end before the QProcess is destroyed.
            process.waitForFinished(1000);
            return std::nullopt;
        }
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return std::nullopt;
        return QString::fromLocal8Bit(process.readAllStandardOutput());
    }
};

// Returns the slot by reference, so setCurrent can replace the runner that current hands out.
std::shared_ptr<ProgramRunner> &runnerSlot()
{
    static std::shared_ptr<ProgramRunner> runner = std::make_shared<SystemProgramRunner>();
    return runner;
}

// An absolute path: a name starting with "-" is never read as an option.
QString argumentPath(const QString &path)
{
    return QFileInfo(path).absoluteFilePath();
}

} // namespace

ProgramRunner &ProgramRunner::current()
{
    return *runnerSlot();
}

// Null brings back the system runner, so the slot is never empty and current can dereference it.
// References taken from current earlier must not be used after the swap.
void ProgramRunner::setCurrent(std::shared_ptr<ProgramRunner> runner)
{
    runnerSlot() = runner ? std::move(runner) : std::make_shared<SystemProgramRunner>();
}

const QString SpreadsheetLauncher::xlsxMimeType = u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"_s;

bool SpreadsheetLauncher::openWithDesktop(const QString &path)
{
    ProgramRunner &runner = ProgramRunner::current();
    // xdg-open itself starts even when nothing handles the type: ask first.
    const std::optional<QString> handler =
        runner.run(u"xdg-mime"_s, {u"query"_s, u"default"_s, xlsxMimeType}, 5000);
    if (!handler || handler->trimmed().isEmpty())
        return false;
    return runner.startDetached(u"xdg-open"_s, {argumentPath(path)});
}

bool SpreadsheetLauncher::openWithOffice(const QString &path)
{
    return ProgramRunner::current().startDetached(u"soffice"_s, {argumentPath(path)});
}

} // namespace reportframe
