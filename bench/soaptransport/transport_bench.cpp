// 10,000 CargaIntegracao records with all 269 fields assigned, written to one
// XML document and read back, beside Debian's python3-zeep doing the same from
// our WSDL (zeep_carga.py; skipped when zeep is missing or with --no-zeep).
// Both sides read the same document, the one we wrote; zeep writes what it
// read of our sample record, which lacks the nil elements and the records
// without content (zeep drops those), so it writes fewer elements than we do:
// each side prints the elements of one record it wrote. Registration at load
// is measured by services_bench.
// Usage: transport_bench [records=10000] [--no-zeep]
#include <registration.h>
#include <soap/envelope.h>
#include <soap/wsdlwriter.h>
#include <soap/xmlreader.h>
#include <soap/xmlwriter.h>
#include <WSCargas/WSCargas.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include "soap/markupwriter.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Processor time of this process: the machine is shared, so wall time
// measures the neighbours as much as the work.
double cpuMs()
{
    return double(std::clock()) * 1000.0 / CLOCKS_PER_SEC;
}

// Every field assigned: texts, numbers, decimals, enumerations (their second
// member), nested records (empty) and arrays of two items.
soap::Value sampleValue(const soap::TypeInfo &type);

void fill(soap::Remotable &record)
{
    for (int i = 0; i < record.fieldCount(); ++i)
        record.setFieldValue(i, sampleValue(*record.fieldInfo(i).type));
}

soap::Value sampleValue(const soap::TypeInfo &type)
{
    switch (type.kind) {
    case soap::Kind::String: return soap::Value(QStringLiteral("Texto de exemplo"));
    case soap::Kind::Boolean: return soap::Value(true);
    case soap::Kind::UInt8:
    case soap::Kind::Int16:
    case soap::Kind::Int32:
    case soap::Kind::Int64: return soap::Value(qint64(4711));
    case soap::Kind::Double: return soap::Value(2.5);
    case soap::Kind::Decimal: return soap::Value(*soap::Decimal::fromString(u"1234.56"));
    case soap::Kind::DateTime: return soap::Value(QDateTime(QDate(2026, 12, 15), QTime(8, 0), Qt::UTC));
    case soap::Kind::Enumeration: return soap::Value(qint64(type.memberCount > 1 ? 1 : 0));
    case soap::Kind::Record: return soap::Value(std::unique_ptr<soap::Remotable>(type.create()));
    case soap::Kind::Array: {
        soap::Array array;
        for (int i = 0; i < 2; ++i)
            array.append(sampleValue(*type.item));
        return soap::Value(std::move(array));
    }
    default: return soap::Value(QStringLiteral("x"));
    }
}

// Start tags in a document.
int elementCount(const QByteArray &xml)
{
    int count = 0;
    for (qsizetype at = 0; (at = xml.indexOf('<', at)) >= 0 && ++at < xml.size();)
        count += xml[at] != '/' && xml[at] != '?' && xml[at] != '!';
    return count;
}

struct Figures {
    double totalMs = 0;   // wall
    double totalCpu = 0;  // processor
};

// zeep's line: "... total W ms   (processor: write a, read b, total C ms)".
std::optional<Figures> zeepFigures(const QByteArray &output)
{
    static const QRegularExpression line(QStringLiteral(R"(total +([0-9.]+) ms .*processor:.*total ([0-9.]+) ms)"));
    const QRegularExpressionMatch match = line.match(QString::fromUtf8(output));
    if (!match.hasMatch())
        return std::nullopt;
    return Figures{match.captured(1).toDouble(), match.captured(2).toDouble()};
}

int records(int count, const QString &zeepScript)
{
    WSCargas::CargaIntegracao2 sample;
    fill(sample);
    const QByteArray one = soap::XmlWriter::toXml(sample);

    // Write: the records into one document.
    std::vector<std::unique_ptr<WSCargas::CargaIntegracao2>> cargas;
    for (int i = 0; i < count; ++i) {
        cargas.push_back(std::make_unique<WSCargas::CargaIntegracao2>());
        fill(*cargas.back());
    }
    auto start = Clock::now();
    double cpuStart = cpuMs();
    QByteArray xml;
    {
        soap::MarkupWriter out(&xml);
        soap::XmlWriter writer(out);
        out.writeStartDocument();
        soap::declareNamespaces(out, {&WSCargas::types::CargaIntegracao2});
        out.writeStartElement(QStringLiteral("Cargas"));
        for (const auto &carga : cargas)
            writer.writeRecord(*carga);
        out.writeEndElement();
        out.writeEndDocument();
    }
    const double writeMs = msSince(start);
    const double writeCpu = cpuMs() - cpuStart;

    // Read back.
    start = Clock::now();
    cpuStart = cpuMs();
    std::vector<std::unique_ptr<soap::Remotable>> read;
    {
        soap::MarkupReader in(xml);
        soap::XmlReader reader(in);
        in.readNextStartElement();  // Cargas
        while (in.readNextStartElement())
            read.push_back(reader.readRecord(WSCargas::types::CargaIntegracao2));
    }
    const double readMs = msSince(start);
    const double readCpu = cpuMs() - cpuStart;
    if (int(read.size()) != count
        || !std::all_of(read.begin(), read.end(), [&sample](const auto &r) { return r->equals(sample); })) {
        std::fprintf(stderr, "read back differs\n");
        return 1;
    }
    const Figures ours{writeMs + readMs, writeCpu + readCpu};
    std::printf("ours CargaIntegracao x %d (%.1f MB, %d elements each)  write %8.1f ms   read %8.1f ms   total %8.1f ms"
                "   (processor: write %.1f, read %.1f, total %.1f ms)\n",
                count, double(xml.size()) / 1e6, elementCount(one), writeMs, readMs, ours.totalMs, writeCpu, readCpu,
                ours.totalCpu);
    std::fflush(stdout);
    if (zeepScript.isEmpty())
        return 0;

    QTemporaryDir dir;
    const QString wsdl = dir.filePath(QStringLiteral("ICargas.wsdl"));
    const QString sampleFile = dir.filePath(QStringLiteral("carga.xml"));
    const QString documentFile = dir.filePath(QStringLiteral("cargas.xml"));
    for (const auto &[path, data] : {std::pair{wsdl, soap::writeWsdl(QStringLiteral("ICargas"))},
                                     std::pair{sampleFile, one}, std::pair{documentFile, xml}}) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
            return 1;
    }
    xml.clear();
    read.clear();
    QProcess zeep;
    zeep.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    zeep.start(QStringLiteral("/usr/bin/python3"), {zeepScript, wsdl, sampleFile, documentFile, QString::number(count)});
    zeep.waitForFinished(-1);
    const QByteArray zeepOutput = zeep.readAllStandardOutput();
    std::fputs(zeepOutput.constData(), stdout);
    if (const std::optional<Figures> theirs = zeepFigures(zeepOutput))
        std::printf("zeep / ours: processor %.1fx, wall %.1fx\n", theirs->totalCpu / ours.totalCpu,
                    theirs->totalMs / ours.totalMs);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool withZeep = !args.contains(QStringLiteral("--no-zeep"));
    const int count = !args.isEmpty() && args.first()[0].isDigit() ? args.first().toInt() : 10000;
    services::registerModules();
    return records(count, withZeep ? QStringLiteral(NORDA_SOURCE_DIR "/bench/soaptransport/zeep_carga.py") : QString());
}
