#pragma once
#include "reportframe/spreadsheetlauncher.h"
#include "db/connection.h"
#include "testsupport/host_database.h"
#include "testsupport/modal_script.h"
#include "ui/application.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// GoogleTest finds PrintTo by argument-dependent lookup, so it must be in the namespace of the Qt
// types, the global one.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
// A list of "a" and "b" prints as {a|b}.
inline void PrintTo(const QStringList &l, std::ostream *os) { *os << '{' << l.join(u'|').toStdString() << '}'; }

// Records the programs that would be started; answers as told.
class FakeRunner : public reportframe::ProgramRunner {
public:
    std::optional<QString> desktopHandler;   // xdg-mime's answer; nothing: it fails
    QStringList startable;                   // programs that start
    // Takes precedence over the other two answers: both methods throw before looking at them.
    bool throws = false;
    // Holds successful starts only; a refused program leaves no entry, and calls to run are not
    // recorded.
    QList<QStringList> started;              // program followed by its arguments

    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        if (throws)
            throw std::runtime_error("no process can be started");
        if (!startable.contains(program))
            return false;
        // Starting "prog" with the argument "a.xlsx" adds the entry {"prog", "a.xlsx"}.
        started << (QStringList{program} + arguments);
        return true;
    }
    // Answers by program name alone; the arguments and the last parameter are ignored. Programs
    // other than xdg-mime get nullopt, the same answer as a failed run.
    std::optional<QString> run(const QString &program, const QStringList &, int) override
    {
        if (throws)
            throw std::runtime_error("no process can be run");
        return program == QStringLiteral("xdg-mime") ? desktopHandler : std::nullopt;
    }
};

// A workbook read back by openpyxl (tests/export/read_xlsx.py).
struct Workbook {
    QStringList sheets;
    QJsonArray rows;      // of the first sheet; each cell null, {"s"}, {"n"}, {"d"} or {"t"}
    QJsonObject widths;   // column letter -> width, set columns only
    QJsonArray formats;   // number format of each cell
    QJsonArray details;   // per sheet: rows, formats, widths, frozen, filter, bold

    // Indexes start at 0 and refer to the first sheet. A position outside the sheet gives an
    // undefined value rather than a crash, so a comparison with an expected cell simply fails.
    QJsonValue cell(int row, int col) const { return rows.at(row).toArray().at(col); }
    QString format(int row, int col) const { return formats.at(row).toArray().at(col).toString(); }
};

// nullopt (with the reason in `why`) when the reader is not on this machine.
inline std::optional<Workbook> readWorkbook(const QString &path, QString *why)
{
    // An absolute path, so that PATH cannot select an interpreter with other packages.
    const QString python = QStringLiteral("/usr/bin/python3");
    if (!QFileInfo::exists(python)) {
        *why = QStringLiteral("/usr/bin/python3 is missing: workbooks cannot be read back");
        return std::nullopt;
    }
    QProcess check;
    // Tried separately from the real reading, to tell a machine without openpyxl, where the test
    // is skipped, from a workbook that cannot be read, where it fails.
    check.start(python, {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
    // waitForFinished also returns false if the process could not start or exceeds 30 seconds.
    if (!check.waitForFinished(30000) || check.exitCode() != 0) {
        *why = QStringLiteral("openpyxl is missing for /usr/bin/python3 (Debian python3-openpyxl)");
        return std::nullopt;
    }
    QProcess reader;
    // NORDA_SOURCE_DIR has to hold the root of the source tree, since the script is run from
    // there.
    const QString script = qEnvironmentVariable("NORDA_SOURCE_DIR") + QStringLiteral("/tests/export/read_xlsx.py");
    reader.start(python, {script, path});
    reader.waitForFinished(60000);
    if (reader.exitCode() != 0) {
        // The failure is recorded here, and the fixed word in `why` tells READ_WORKBOOK to leave
        // the test without also marking it as skipped. The two spellings must stay equal.
        ADD_FAILURE() << "openpyxl could not read " << path.toStdString() << ": "
                      << reader.readAllStandardError().toStdString();
        *why = QStringLiteral("unreadable");
        return std::nullopt;
    }
    // The script must print a single JSON object and nothing else on standard output; keys it
    // leaves out become empty members of the book.
    const QJsonObject o = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
    Workbook book;
    for (const QJsonValue &s : o.value(QStringLiteral("sheets")).toArray())
        book.sheets << s.toString();
    book.rows = o.value(QStringLiteral("rows")).toArray();
    book.widths = o.value(QStringLiteral("widths")).toObject();
    book.formats = o.value(QStringLiteral("formats")).toArray();
    book.details = o.value(QStringLiteral("details")).toArray();
    return book;
}

// A macro because both the return and GTEST_SKIP have to leave the test body itself, which a
// function could not do. READ_WORKBOOK(book, p) declares bookWhy, bookRead and book, the last a
// reference into bookRead, so it can be used once per name in a scope and only in functions
// returning void.
#define READ_WORKBOOK(var, path)                                                                             \
    QString var##Why;                                                                                        \
    std::optional<Workbook> var##Read = readWorkbook(path, &var##Why);                                       \
    if (!var##Read) {                                                                                        \
        if (var##Why == QStringLiteral("unreadable"))                                                        \
            return;                                                                                          \
        GTEST_SKIP() << var##Why.toStdString();                                                              \
    }                                                                                                        \
    const Workbook &var = *var##Read

// These four build cells in the reader's form, so they can be compared directly: text("Alfa") is
// {"s": "Alfa"} and number(2.5) is {"n": 2.5}.
inline QJsonValue text(const QString &s) { return QJsonObject{{QStringLiteral("s"), s}}; }
inline QJsonValue number(double n) { return QJsonObject{{QStringLiteral("n"), n}}; }
// Compared as a string, so it must be written exactly as the reader prints it.
inline QJsonValue date(const QString &iso) { return QJsonObject{{QStringLiteral("d"), iso}}; }
inline QJsonValue timeOnly(const QString &iso) { return QJsonObject{{QStringLiteral("t"), iso}}; }

// A host database with one table of every field type (text, number, integer,
// date), explicit rows, a query on it, a temporary folder, the application
// hook recorded and the launcher replaced.
class ExportFixture : public ::testing::Test {
protected:
    // Derived fixtures hold windows: the application comes first.
    ExportFixture() { ui::Application::instance().ensureGuiApplication(); }

    void SetUp() override
    {
        // Fixes the decimal comma and the day-first dates, whatever locale the machine has.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // The hook captures this fixture, so TearDown has to clear it before the object goes away.
        ui::Application::instance().setExceptionHook(
            [this](QObject *, const std::exception &e) { hooked << ui::exceptionMessage(e); });
        // Shared between the fixture and the launcher: the test can still change the answers and
        // read the records after installing it.
        runner = std::make_shared<FakeRunner>();
        reportframe::ProgramRunner::setCurrent(runner);
        ASSERT_TRUE(dir.isValid());
        // Without demo data a test finds only the rows it inserts.
        hdb = std::make_unique<testsupport::HostDatabase>(testsupport::HostDatabase::Options{.demoData = false});
        hdb->connection().execute(QStringLiteral(
            "create table itens (nome varchar2(40), codigo varchar2(10), preco number(12,2), "
            "quantidade integer, emissao date)"));
        hdb->database();
    }
    // Both settings are global to the process and would otherwise reach into the next test.
    void TearDown() override
    {
        ui::Application::instance().clearExceptionHook();
        reportframe::ProgramRunner::setCurrent(nullptr);
    }

    void insert(const QVariant &nome, const QVariant &codigo, const QVariant &preco, const QVariant &quantidade,
                const QVariant &emissao)
    {
        hdb->insert(QStringLiteral("itens"), {{QStringLiteral("nome"), nome},
                                              {QStringLiteral("codigo"), codigo},
                                              {QStringLiteral("preco"), preco},
                                              {QStringLiteral("quantidade"), quantidade},
                                              {QStringLiteral("emissao"), emissao}});
    }

    // Builds the name only; no file is created.
    QString path(const QString &name) const { return dir.filePath(name); }

    // The folder is deleted with the fixture, so exported files last only as long as their test.
    QTemporaryDir dir;
    std::unique_ptr<testsupport::HostDatabase> hdb;
    std::shared_ptr<FakeRunner> runner;
    // Stays empty as long as no exception has reached the hook.
    QStringList hooked;
};
