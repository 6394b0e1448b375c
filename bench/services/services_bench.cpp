// Registration of the service modules at load, and XML writing and reading:
//   1. the load-time registration of every module, as the plug-in runs it
//      once per process: time and heap it keeps (first call in this process);
//   2. the same into fresh registries, repeated, for a steady figure;
//   3. writing and reading back filled Viagem records (Ravex), each with its
//      fields assigned and two deliveries of two invoices of two items.
// Usage: services_bench [rounds=200] [records=10000]
#include "registration.h"

#include <WSIntegracaoRavex/WSIntegracaoRavex.h>
#include <soap/xmlreader.h>
#include <soap/xmlwriter.h>

#include <QTimeZone>

#include <malloc.h>
#include <sys/resource.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The steady clock never jumps when the system time is set, and the double period keeps fractions
// of a millisecond.
double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// CPU time of the process: steadier than wall time on a shared machine.
double cpuMs()
{
    timespec ts{};
    // This clock sums the time of all threads in the process. For example, 1 s and 500,000,000 ns
    // give 1000 + 500 = 1500 ms.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

size_t heapInUse()
{
    // Bytes handed out by malloc and not yet freed. Large blocks that malloc maps separately are
    // counted in another field, so they do not show here.
    return mallinfo2().uordblks;
}

long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives this in kB. It is a high-water mark and never falls, so a difference of two
    // readings is zero when the earlier peak was not passed.
    return usage.ru_maxrss;
}

// Takes the samples by value, so sorting leaves the caller's vector in its order. It needs at
// least one sample. With an even count the median is the upper of the two middle values: index 100
// of 200.
void report(const char *what, std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    std::printf("%-44s n=%-5zu median %8.3f ms   min %8.3f   max %8.3f\n", what, samples.size(),
                samples[samples.size() / 2], samples.front(), samples.back());
}

// Builds a record that depends only on n: 7 gives V7 and invoice number 100007, and the rest is
// the same for each record. The tree is filled from the inside out, because each array is moved
// into its parent once complete.
std::unique_ptr<WSIntegracaoRavex::Viagem> sampleViagem(int n)
{
    using namespace WSIntegracaoRavex;
    auto viagem = std::make_unique<Viagem>();
    viagem->setIdentificador(QStringLiteral("V%1").arg(n));
    // The offset is in seconds east of UTC, so -10800 is UTC-3 with no daylight saving rules.
    viagem->setEstimativaInicio(QDateTime(QDate(2026, 1, 5), QTime(8, 0), QTimeZone(-3 * 3600)));
    viagem->setPlaca(QStringLiteral("ABC1D23"));
    viagem->setMotorista(QStringLiteral("João da Silva"));
    viagem->setPeso(soap::Decimal::fromString(u"1234.567"));
    viagem->setQtdCaixas(120);
    soap::Array entregas;
    for (int e = 0; e < 2; ++e) {
        auto entrega = std::make_unique<Entrega>();
        // Sequences count from 1 while the codes use the loop index, so the first delivery is
        // sequence 1 with code C0.
        entrega->setSequencia(qint16(e + 1));
        entrega->setCodigo(QStringLiteral("C%1").arg(e));
        entrega->setEndereco(QStringLiteral("Rua das Acácias, 100"));
        soap::Array notas;
        for (int k = 0; k < 2; ++k) {
            auto nota = std::make_unique<NotaFiscal>();
            nota->setSequencia(qint16(k + 1));
            nota->setNumero(QString::number(100000 + n));
            nota->setValor(soap::Decimal::fromString(u"999.90"));
            soap::Array itens;
            for (int i = 0; i < 2; ++i) {
                auto item = std::make_unique<Item>();
                item->setSequencia(quint8(i + 1));
                item->setCodigo(QStringLiteral("P%1").arg(i));
                item->setDescricao(QStringLiteral("Picanha bovina resfriada"));
                item->setQuantidade(soap::Decimal(12));
                itens.append(std::move(item));
            }
            nota->setItens(std::move(itens));
            notas.append(std::move(nota));
        }
        entrega->setNotasFiscais(std::move(notas));
        entregas.append(std::move(entrega));
    }
    viagem->setEntregas(std::move(entregas));
    return viagem;
}

} // namespace

int main(int argc, char *argv[])
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
    const int records = argc > 2 ? std::atoi(argv[2]) : 10000;

    // 1. As at load: the process's registries, created on first use.
    const size_t heapBefore = heapInUse();
    // The memory readings come before both clocks start, which keeps their cost out of the timing.
    const long rssBefore = peakRssKb();
    const Clock::time_point start = Clock::now();
    const double startCpu = cpuMs();
    services::registerModules();
    const double firstMs = msSince(start);
    const double firstCpu = cpuMs() - startCpu;
    std::printf("modules:");
    for (const services::Module &m : services::modules())
        std::printf(" %s", m.name);
    std::printf("\nload-time registration (first call): %.3f ms wall, %.3f ms CPU, heap kept %zu KB, peak RSS +%ld KB\n",
                firstMs, firstCpu, (heapInUse() - heapBefore) / 1024, peakRssKb() - rssBefore);

    // 2. Into fresh registries, repeated.
    std::vector<double> samples, cpuSamples;
    // The registries are built before the clocks start and destroyed after both samples are
    // stored, so neither cost is in the figures.
    for (int i = 0; i < rounds; ++i) {
        soap::InvokableClassRegistry invokables;
        soap::RemotableTypeRegistry types;
        const Clock::time_point t = Clock::now();
        const double c = cpuMs();
        for (const services::Module &m : services::modules())
            soap::registerModule(m.contract(), invokables, types);
        samples.push_back(msSince(t));
        cpuSamples.push_back(cpuMs() - c);
    }
    report("registration into fresh registries (wall)", samples);
    report("registration into fresh registries (CPU)", cpuSamples);

    // 3. XML.
    std::vector<std::unique_ptr<WSIntegracaoRavex::Viagem>> viagens;
    for (int i = 0; i < records; ++i)
        viagens.push_back(sampleViagem(i));
    std::vector<QByteArray> documents;
    // Reserved up front so that growing the vector is not timed as writing.
    documents.reserve(records);
    Clock::time_point t = Clock::now();
    double cpu = cpuMs();
    for (const auto &v : viagens)
        documents.push_back(soap::XmlWriter::toXml(*v));
    const double writeMs = msSince(t);
    const double writeCpu = cpuMs() - cpu;
    size_t bytes = 0;
    for (const QByteArray &d : documents)
        bytes += d.size();
    t = Clock::now();
    cpu = cpuMs();
    int equal = 0;
    // The time includes comparing each record with its source and freeing the parsed copy, not
    // parsing alone.
    for (int i = 0; i < records; ++i)
        equal += soap::XmlReader::fromXml(documents[i], WSIntegracaoRavex::types::Viagem)->equals(*viagens[i]);
    const double readMs = msSince(t);
    const double readCpu = cpuMs() - cpu;
    // Bytes over 1048576 give MB, and ms over 1000 give seconds: 10 MB in 50 ms of CPU is 200
    // MB/s.
    std::printf("write %d Viagem (%zu KB of XML): %.1f ms wall, %.1f ms CPU (%.1f MB/s of CPU)\n", records,
                bytes / 1024, writeMs, writeCpu, bytes / 1048576.0 / (writeCpu / 1000));
    std::printf("read back %d Viagem (%d equal): %.1f ms wall, %.1f ms CPU (%.1f MB/s of CPU)\n", records, equal,
                readMs, readCpu, bytes / 1048576.0 / (readCpu / 1000));
    // One record that reads back different makes the exit status 1, so a script can use the run as
    // a round-trip check.
    return equal == records ? 0 : 1;
}
