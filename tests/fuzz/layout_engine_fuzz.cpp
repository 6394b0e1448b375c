// A report layout file through the loader and, when it loads, one run of the
// engine over a few rows of mixed values for every pipeline and field it names.
#include "report/error.h"
#include "report/layoutloader.h"
#include "report/memorypipeline.h"
#include "report/report.h"

#include <QApplication>
#include <QDateTime>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Fields = std::map<QString, QStringList>;   // pipeline -> fields

void addField(Fields &fields, const QString &pipeline, const QString &field)
{
    QStringList &names = fields[pipeline];
    if (!field.isEmpty() && !names.contains(field))
        names << field;
}

void collect(const report::ReportDef &def, Fields &fields)
{
    addField(fields, def.pipeline, {});
    auto elements = [&](const report::BandDef &band) {
        for (const report::ElementDef &e : band.elements) {
            addField(fields, e.pipeline.isEmpty() ? def.pipeline : e.pipeline, e.field);
            if (e.child)
                collect(*e.child, fields);
        }
    };
    for (const report::BandDef &band : def.bands)
        elements(band);
    for (const report::GroupDef &group : def.groups) {
        addField(fields, def.pipeline, group.breakOn);
        elements(group.header);
        elements(group.footer);
    }
}

// The kinds of values a query gives: texts, whole and decimal numbers, dates, NULL.
QVariant sample(int row, int column)
{
    switch ((row + column) % 6) {
    case 0:
        return u"Picanha %1"_s.arg(row);
    case 1:
        return qint64(row * 1000 - 1);
    case 2:
        return row * 1234.567 - 2000;
    case 3:
        return QDateTime(QDate(2024, 1 + row % 12, 1 + row), QTime(row, 0));
    case 4:
        return QVariant();
    default:
        return row % 2 ? 1e15 : -0.005;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(*argc, *argv);   // fonts and text metrics; lives as long as the process
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    report::Layout layout;
    try {
        layout = report::parseLayout(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)),
                                     u"fuzz"_s);
    } catch (const report::Error &) {
        return 0;   // refused with a message: what a bad file should get
    }
    Fields fields;
    collect(layout.report, fields);
    std::vector<std::unique_ptr<report::MemoryPipeline>> pipelines;
    report::Report rep;
    rep.setLayout(layout);
    for (const auto &[name, names] : fields) {
        auto pipe = std::make_unique<report::MemoryPipeline>(names);
        for (int row = 0; row < 5; ++row) {
            QVariantList values;
            for (int column = 0; column < names.size(); ++column)
                values << sample(row, column);
            pipe->appendRow(values);
        }
        rep.setPipeline(name, pipe.get());
        pipelines.push_back(std::move(pipe));
    }
    try {
        rep.generatePages();
    } catch (const report::Error &) {
        // an unknown name or an impossible page: refused with a message
    }
    return 0;
}
