#pragma once
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace reportframe {

// How outside programs are started: always with an argument vector, never
// through a shell. Replaceable so that tests see what would be started.
class ProgramRunner {
public:
    virtual ~ProgramRunner() = default;
    // Starts the program and does not wait; false when it cannot be started.
    virtual bool startDetached(const QString &program, const QStringList &arguments) = 0;
    // Runs the program to its end (at most timeoutMs) and returns its standard
    // output, or nothing when it cannot be run or fails.
    virtual std::optional<QString> run(const QString &program, const QStringList &arguments, int timeoutMs) = 0;

    // The process's runner; the system's own unless replaced.
    static ProgramRunner &current();
    // Replaces the process's runner; nullptr puts the system's back.
    static void setCurrent(std::shared_ptr<ProgramRunner> runner);
};

// Opens a spreadsheet file for the user in a spreadsheet application.
class SpreadsheetLauncher {
public:
    static const QString xlsxMimeType;

    // The desktop's application for .xlsx files (xdg-open), when the desktop
    // has one; false when it has none or it cannot be started.
    static bool openWithDesktop(const QString &path);
    // LibreOffice (soffice); false when it cannot be started.
    static bool openWithOffice(const QString &path);
};

} // namespace reportframe
