// The cost of writing through a temporary file: the same bytes written to a
// file directly (QFile, as the writers did) and through files::AtomicFile
// (temporary file, fsync, rename, folder fsync), for the sizes of a report PDF,
// a workbook and a large CSV. Best of the rounds, milliseconds.
//   atomicfile_bench [folder] (default: the system's temporary folder)
#include "files/atomicfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>

namespace {

constexpr qint64 chunk = 64 * 1024;   // the writers hand over blocks of about this size

double bestMs(int rounds, const std::function<void()> &write)
{
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer clock;
        clock.start();
        write();
        best = std::min(best, double(clock.nsecsElapsed()) / 1e6);
    }
    return best;
}

void writeChunks(QIODevice &out, const QByteArray &block, qint64 size)
{
    for (qint64 done = 0; done < size; done += block.size())
        out.write(block.constData(), std::min<qint64>(block.size(), size - done));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir scratch(app.arguments().value(1, QDir::tempPath()) + QStringLiteral("/atomicfile-bench-XXXXXX"));
    const QByteArray block(chunk, 'x');
    const struct {
        const char *what;
        qint64 bytes;
        int rounds;
    } sizes[] = {{"report PDF", 64 * 1024, 50}, {"workbook", 5 * 1024 * 1024, 20}, {"large CSV", 100 * 1024 * 1024, 5}};

    std::printf("%-12s %12s %14s %14s %14s\n", "file", "bytes", "QFile ms", "no sync ms", "AtomicFile ms");
    for (const auto &s : sizes) {
        const QString path = scratch.filePath(QStringLiteral("out"));
        const double direct = bestMs(s.rounds, [&] {
            QFile file(path);
            file.open(QIODevice::WriteOnly | QIODevice::Truncate);
            writeChunks(file, block, s.bytes);
            file.close();
        });
        // Temporary file and rename without the syncs: what the name dance alone costs.
        const double renamed = bestMs(s.rounds, [&] {
            const QString temp = path + QStringLiteral(".tmp");
            QFile file(temp);
            file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
            writeChunks(file, block, s.bytes);
            file.close();
            std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData());
        });
        const double atomic = bestMs(s.rounds, [&] {
            files::AtomicFile file(path);
            writeChunks(file.device(), block, s.bytes);
            file.commit();
        });
        std::printf("%-12s %12lld %14.2f %14.2f %14.2f\n", s.what, static_cast<long long>(s.bytes), direct, renamed,
                    atomic);
    }
    return 0;
}
