#pragma once
// Runs the built ven111-report tool for the tests.
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

namespace ven111test {

struct ToolRun {
    int exitCode = -1;
    QString outputText;
    QString errorText;
};

inline QString buildDir()
{
    return qEnvironmentVariable("NORDA_BUILD_DIR");
}

// A path in a directory private to this test process.
inline QString scratchPath(const QString &name)
{
    static QTemporaryDir dir;
    return dir.filePath(name);
}

// prepare: set up the child before it starts (a fault to inject).
inline ToolRun runBatchTool(const QStringList &arguments, const std::function<void(QProcess &)> &prepare = {})
{
    QProcess process;
    if (prepare)
        prepare(process);
    process.start(buildDir() + QStringLiteral("/bin/ven111-report"), arguments);
    ToolRun run;
    if (!process.waitForFinished(120000))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.outputText = QString::fromUtf8(process.readAllStandardOutput());
    run.errorText = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// A workbook as tests/export/read_xlsx.py reads it back with openpyxl; an
// empty object when it cannot be read.
inline QJsonObject readWorkbook(const QString &path)
{
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {qEnvironmentVariable("NORDA_SOURCE_DIR") + QStringLiteral("/tests/export/read_xlsx.py"), path});
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
}

} // namespace ven111test
