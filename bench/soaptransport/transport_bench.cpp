// 10,000 CargaIntegracao records with all 269 fields assigned, written to one
// XML document and read back, beside Debian's python3-zeep doing the same from
// our WSDL (zeep_carga.py; skipped when zeep is missing). Registration at load
// is measured by services_bench.
// Usage: transport_bench [records=10000]
#include <registration.h>
#include <soap/envelope.h>
#include <soap/wsdlwriter.h>
#include <soap/xmlreader.h>
#include <soap/xmlwriter.h>
#include <WSCargas/WSCargas.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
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
        QXmlStreamWriter out(&xml);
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
        QXmlStreamReader in(xml);
        soap::XmlReader reader(in);
        in.readNextStartElement();  // Cargas
        while (in.readNextStartElement())
            read.push_back(reader.readRecord(WSCargas::types::CargaIntegracao2));
    }
    const double readMs = msSince(start);
    const double readCpu = cpuMs() - cpuStart;
    if (int(read.size()) != count || !read.front()->equals(sample)) {
        std::fprintf(stderr, "read back differs\n");
        return 1;
    }
    std::printf("ours CargaIntegracao x %d (%.1f MB)  write %8.1f ms   read %8.1f ms   total %8.1f ms"
                "   (processor: write %.1f, read %.1f, total %.1f ms)\n",
                count, double(xml.size()) / 1e6, writeMs, readMs, writeMs + readMs, writeCpu, readCpu, writeCpu + readCpu);
    std::fflush(stdout);

    QTemporaryDir dir;
    const QString wsdl = dir.filePath(QStringLiteral("ICargas.wsdl"));
    const QString sampleFile = dir.filePath(QStringLiteral("carga.xml"));
    for (const auto &[path, data] : {std::pair{wsdl, soap::writeWsdl(QStringLiteral("ICargas"))}, std::pair{sampleFile, one}}) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(data);
    }
    QProcess zeep;
    zeep.setProcessChannelMode(QProcess::ForwardedChannels);
    zeep.start(QStringLiteral("/usr/bin/python3"), {zeepScript, wsdl, sampleFile, QString::number(count)});
    zeep.waitForFinished(-1);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    services::registerModules();
    return records(count, QStringLiteral(NORDA_SOURCE_DIR "/bench/soaptransport/zeep_carga.py"));
}
