#include "batch_run.h"
#include "arguments.h"
#include "csv_writer.h"
#include "interruption.h"
#include "report_workbook.h"

#include "data/datamodule_library.h"
#include "db/connection.h"
#include "db/database.h"
#include "db/session.h"
#include "files/samefile.h"
#include "ven111/commission_report.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

class Progress {
public:
    Progress() { m_clock.start(); }
    void step(const QString &text)
    {
        std::printf("[%6.2f s] %s\n", double(m_clock.elapsed()) / 1000.0, text.toUtf8().constData());
        std::fflush(stdout);
    }

private:
    QElapsedTimer m_clock;
};

// The library's data module for this run, made the one that the routines use.
class DataModuleScope {
public:
    DataModuleScope() { DataModule_Library = &m_module; }
    ~DataModuleScope() { DataModule_Library = nullptr; }
    TDataModule_Library &module() { return m_module; }

private:
    TDataModule_Library m_module;
};

[[noreturn]] void refuse(const QString &message)
{
    throw ven111::InvalidFilter(message);
}

// An output written over the database would destroy it (however the two
// names are spelt: links, relative paths), and so would one written over the
// log, index or journal SQLite keeps beside it: a commit still in the log
// would be lost, and a stray journal would be rolled back into the file.
// Two outputs naming one file would leave only the last one.
void refuseConflictingOutputs(const BatchArguments &arguments, bool server)
{
    const std::pair<const char *, const QString &> outputs[] = {
        {"pdf", arguments.pdf}, {"xlsx", arguments.xlsx}, {"csv", arguments.csv}, {"resumo-csv", arguments.summaryCsv}};
    std::vector<std::pair<QString, QLatin1String>> databaseFiles;   // name, companion suffix
    if (!server) {
        for (const QString &name : {arguments.database, QFileInfo(arguments.database).canonicalFilePath()}) {
            if (name.isEmpty())
                continue;
            for (const char *suffix : {"", "-wal", "-shm", "-journal"})
                databaseFiles.emplace_back(name + QLatin1String(suffix), QLatin1String(suffix));
        }
    }
    for (auto output = std::begin(outputs); output != std::end(outputs); ++output) {
        const auto &[option, path] = *output;
        if (path.isEmpty())
            continue;
        for (const auto &[file, suffix] : databaseFiles) {
            if (!files::sameDestination(path, file))
                continue;
            if (suffix.isEmpty())
                throw UsageError(QStringLiteral("--%1 é o próprio banco de dados (%2): nada foi gravado")
                                     .arg(QLatin1String(option), path));
            throw UsageError(QStringLiteral("--%1 é o arquivo \"%2\" que o banco de dados mantém ao seu lado (%3): "
                                            "nada foi gravado")
                                 .arg(QLatin1String(option), suffix, path));
        }
        for (auto other = std::begin(outputs); other != output; ++other)
            if (files::sameDestination(path, other->second))
                throw UsageError(QStringLiteral("--%1 e --%2 são o mesmo arquivo (%3): nada foi gravado")
                                     .arg(QLatin1String(other->first), QLatin1String(option), path));
    }
}

// The requested files in order; each one written is added to `written`.
void writeOutputs(const BatchArguments &arguments, ven111::CommissionReport &report, Progress &progress,
                  QStringList &written)
{
    ven111::CommissionQueries &queries = report.queries();
    if (!arguments.pdf.isEmpty()) {
        const int pages = report.writePdf(arguments.pdf);
        written << arguments.pdf;
        progress.step(QStringLiteral("PDF: %1 (%2 páginas)").arg(arguments.pdf).arg(pages));
    }
    if (!arguments.xlsx.isEmpty()) {
        stopIfInterrupted();
        writeReportWorkbook(queries, arguments.xlsx);
        written << arguments.xlsx;
        progress.step(QStringLiteral("Planilha: %1").arg(arguments.xlsx));
    }
    if (!arguments.csv.isEmpty()) {
        stopIfInterrupted();
        writeQueryCsv(queries.Q_Relatorio(), arguments.csv);
        written << arguments.csv;
        progress.step(QStringLiteral("CSV: %1").arg(arguments.csv));
    }
    if (!arguments.summaryCsv.isEmpty()) {
        stopIfInterrupted();
        writeQueryCsv(queries.QResumo(), arguments.summaryCsv);
        written << arguments.summaryCsv;
        progress.step(QStringLiteral("CSV do resumo: %1").arg(arguments.summaryCsv));
    }
}

} // namespace

void runBatch(const BatchArguments &arguments)
{
    Progress progress;
    const QString driver = db::driverForConnectString(arguments.database);
    const bool server = driver == QStringLiteral("postgresql");
    if (!server && !QFileInfo(arguments.database).isFile())
        throw std::runtime_error(QStringLiteral("Banco de dados não encontrado: %1").arg(arguments.database).toStdString());

    refuseConflictingOutputs(arguments, server);

    DataModuleScope scope;
    db::Database &database = *scope.module().Database1;
    // The company asked for becomes the session's current one, so the
    // header shows its logo.
    database.setParams({QStringLiteral("DRIVER NAME=") + driver,
                        QStringLiteral("SERVER NAME=") + arguments.database,
                        QStringLiteral("USER NAME=") + arguments.user,
                        QStringLiteral("DEFAULT COMPANY=") + QString::number(arguments.filters.company)});
    database.open();
    // A connection string may hold a password: it is never shown.
    progress.step(QStringLiteral("Conectado a %1 como %2")
                      .arg(server ? QStringLiteral("servidor PostgreSQL") : arguments.database,
                           database.handle()->user()));

    ven111::CommissionReport report;
    ven111::CommissionQueries &queries = report.queries();
    queries.openCompanies();
    if (!queries.locateCompany(arguments.filters.company))
        refuse(QStringLiteral("Empresa %1 não disponível para o usuário %2")
                   .arg(arguments.filters.company)
                   .arg(arguments.user.toUpper()));

    QString agentName = ven111::CommissionReport::allAgentsName();
    if (arguments.filters.agent != 0) {
        const std::optional<QString> name = queries.agentName(arguments.filters.agent, arguments.filters.company);
        if (!name)
            refuse(ven111::messages::invalidAgent());
        agentName = *name;
    }

    report.open(arguments.filters);
    const int rows = queries.Q_Relatorio().recordCount();
    const int tables = queries.QResumo().recordCount();
    progress.step(QStringLiteral("Consultas: %1 linhas, %2 tabelas de preço").arg(rows).arg(tables));

    report.setHeaderTexts({queries.currentCompanyText(),
                           ven111::CommissionReport::agentText(QString::number(arguments.filters.agent), agentName),
                           ven111::CommissionReport::periodText(arguments.filters.from, arguments.filters.to)});

    // A stopped run leaves no file of its own: the one being written is
    // discarded, those already written go.
    report.setPageProgress([](int) { stopIfInterrupted(); });
    QStringList written;
    try {
        writeOutputs(arguments, report, progress, written);
    } catch (...) {
        if (interruptingSignal() != 0) {
            for (const QString &file : std::as_const(written))
                QFile::remove(file);
        }
        throw;
    }
}
