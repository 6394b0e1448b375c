/*
 * Turns the command line of ven111-report into a BatchArguments, throwing UsageError for what
 * cannot run and passing on the InvalidFilter of a refused period. parseArguments lets Qt split
 * the options, returns early for help and version, then sends most values through the helpers that
 * trim and convert them. The order of those checks decides which message appears when several
 * things are wrong. Output names are taken as typed, without trimming.
 */
#include "arguments.h"

#include <QCommandLineParser>

namespace {

const QString dateFormat = QStringLiteral("dd/MM/yyyy");

// A missing or blank option gives a null date, while text that is no calendar date, such as
// 31/02/2024, throws here.
QDate parseDate(const QCommandLineParser &parser, const QString &option)
{
    const QString text = parser.value(option).trimmed();
    if (text.isEmpty())
        return {};   // refused later with the window's message
    const QDate date = QDate::fromString(text, dateFormat);
    if (!date.isValid())
        throw UsageError(QStringLiteral("Data inválida em --%1: \"%2\" (use dd/mm/aaaa)").arg(option, text));
    return date;
}

// The fallback serves only an absent option: one given empty fails the conversion and throws, as
// do text, a negative number and a value too large for qint64.
qint64 parseCode(const QCommandLineParser &parser, const QString &option, qint64 fallback)
{
    if (!parser.isSet(option))
        return fallback;
    bool ok = false;
    const qint64 code = parser.value(option).trimmed().toLongLong(&ok);
    if (!ok || code < 0)
        throw UsageError(QStringLiteral("Código inválido em --%1: \"%2\"").arg(option, parser.value(option)));
    return code;
}

QString required(const QCommandLineParser &parser, const QString &option)
{
    const QString value = parser.value(option).trimmed();
    if (value.isEmpty())
        throw UsageError(QStringLiteral("Falta --%1").arg(option));
    return value;
}

} // namespace

QString usageText()
{
    return QStringLiteral(
        "Uso: ven111-report --db ARQUIVO|CONEXAO --user USUARIO --empresa N --de DD/MM/AAAA --ate DD/MM/AAAA\n"
        "                   [--agente N] [--equipes 10,20,...]\n"
        "                   [--pdf ARQUIVO] [--xlsx ARQUIVO] [--csv ARQUIVO] [--resumo-csv ARQUIVO]\n"
        "       ven111-report --help | --version\n");
}

QString versionText()
{
    return QStringLiteral("ven111-report " NORDA_VERSION "\n");
}

BatchArguments parseArguments(const QStringList &arguments)
{
    QCommandLineParser parser;
    // With this mode -db is read as --db; by default Qt would take it as the short options d and
    // b.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const char *name : {"db", "user", "empresa", "de", "ate", "agente", "equipes",
                             "pdf", "xlsx", "csv", "resumo-csv"})
        parser.addOption(QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("valor")));
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("help"), QStringLiteral("h")}));
    parser.addOption(QCommandLineOption(QStringLiteral("version")));
    // parse() only reports an error, where process() would print it and end the program, so main
    // keeps control of the exit code.
    if (!parser.parse(arguments))
        throw UsageError(parser.errorText());
    BatchArguments result;
    result.help = parser.isSet(QStringLiteral("help"));
    result.version = parser.isSet(QStringLiteral("version"));
    if (result.help || result.version)
        return result;
    if (!parser.positionalArguments().isEmpty())
        throw UsageError(QStringLiteral("Argumento inesperado: \"%1\"").arg(parser.positionalArguments().constFirst()));

    result.database = required(parser, QStringLiteral("db"));
    result.user = required(parser, QStringLiteral("user"));
    // Checked here because parseCode would quietly turn an absent option into company 0.
    if (!parser.isSet(QStringLiteral("empresa")))
        throw UsageError(QStringLiteral("Falta --empresa"));
    result.filters.company = parseCode(parser, QStringLiteral("empresa"), 0);
    // Agent 0 means all agents: runBatch looks up a name only for another code.
    result.filters.agent = parseCode(parser, QStringLiteral("agente"), 0);
    // The team box holds one code per line; the list given here fills it.
    result.filters.teamText = parser.value(QStringLiteral("equipes")).split(u',').join(u'\n');

    result.filters.from = parseDate(parser, QStringLiteral("de"));
    result.filters.to = parseDate(parser, QStringLiteral("ate"));
    ven111::checkDates(result.filters.from, result.filters.to);

    result.pdf = parser.value(QStringLiteral("pdf"));
    result.xlsx = parser.value(QStringLiteral("xlsx"));
    result.csv = parser.value(QStringLiteral("csv"));
    result.summaryCsv = parser.value(QStringLiteral("resumo-csv"));
    if (result.pdf.isEmpty() && result.xlsx.isEmpty() && result.csv.isEmpty() && result.summaryCsv.isEmpty())
        throw UsageError(QStringLiteral("Nada a gerar: informe --pdf, --xlsx, --csv ou --resumo-csv"));
    return result;
}
