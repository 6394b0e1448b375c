/*
 * Builds the data and the report that the report tests share. The makers fill a list of sales
 * lines, and fillPipelines() derives two pipelines from it: one row per line, and one total per
 * product. makeDemoReport() binds these to the layout and registers the three handlers it calls.
 * All data is computed without outside input, so each run gives the same report.
 */
#include "demoreport.h"
#include "report/layoutloader.h"
#include <QImage>
#include <QPainter>
#include <map>

using namespace Qt::StringLiterals;

namespace {
const QStringList kSalesFields {u"REGIAO"_s, u"VENDEDOR"_s, u"DESCRICAO"_s, u"QTDE"_s, u"VALOR"_s, u"LINHAS"_s};

void fillPipelines(DemoData &data)
{
    // The lines are counted in a pass of their own because each row, including a seller's first,
    // carries the seller's full count in LINHAS.
    std::map<QString, int> linesOfSeller;
    for (const DemoLine &l : data.lines)
        ++linesOfSeller[l.region + l.seller];
    data.sales.setFieldNames(kSalesFields);
    std::map<QString, double> perProduct;
    for (const DemoLine &l : data.lines) {
        data.sales.appendRow({l.region, l.seller, l.description, l.quantity, l.value,
                              qint64(linesOfSeller[l.region + l.seller])});
        // The product is the first word of the description, so "Picanha item-1-1" is added to
        // Picanha.
        perProduct[l.description.section(u' ', 0, 0)] += l.value;
    }
    data.products.setFieldNames({u"PRODUTO"_s, u"TOTAL"_s});
    // The map is sorted by key, so the products are listed by name and not in order of appearance.
    for (const auto &[product, total] : perProduct)
        data.products.appendRow({product, total});
}
} // namespace

std::unique_ptr<DemoData> makeDemoData(int sellersPerRegion)
{
    auto data = std::make_unique<DemoData>();
    const QStringList regions {u"Região Norte"_s, u"Região Sul"_s, u"Região Leste"_s};
    const QStringList products {u"Picanha"_s, u"Alcatra"_s, u"Costela"_s, u"Maminha"_s};
    unsigned seed = 7;
    auto rnd = [&seed](unsigned n) {
        // Unsigned overflow wraps by definition, so the fixed seed gives the same numbers
        // everywhere. The first call yields 52332 before the modulo; with n = 13 that is 7, so the
        // first seller gets 2 + 7 = 9 lines.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    int sellerNo = 0;
    for (const QString &region : regions) {
        for (int s = 0; s < sellersPerRegion; ++s, ++sellerNo) {
            const QString seller = u"Vendedor %1"_s.arg(sellerNo + 1, 2, 10, QLatin1Char('0'));
            // The second seller always has a single line, the case in which the seller footer is
            // hidden; the others have 2 to 14.
            const int count = sellerNo == 1 ? 1 : 2 + int(rnd(13));
            for (int k = 0; k < count; ++k) {
                // The random product is drawn even when the text is replaced below. Adding,
                // dropping or reordering draws changes all the data after that point.
                QString description = u"%1 item-%2-%3"_s.arg(products[rnd(4)]).arg(sellerNo + 1).arg(k + 1);
                if (sellerNo == 0 && k == 0)
                    description = u"Picanha alfa\n\ngama"_s;   // an empty line kept in a stretching band
                if (sellerNo == 2 && k == 1)
                    description += u" com uma descrição bem mais longa que a largura da coluna e que continua"_s;
                // The negative value belongs to the fourth seller, so it is missing with one
                // seller per region, which makes only three.
                const double value = (sellerNo == 3 && k == 0) ? -1234.5 : double(rnd(900000)) / 100.0 + 1.0;
                data->lines.push_back({region, seller, description, double(rnd(5000)) / 7.0, value});
            }
        }
    }
    fillPipelines(*data);
    return data;
}

std::unique_ptr<DemoData> makeLongDemoData(int rows)
{
    auto data = std::make_unique<DemoData>();
    // Integer division spreads the rows over up to 10 regions and 400 sellers in ascending order,
    // so groups stay together. With 4000 rows, row 25 falls to region 0 and seller 25 * 400 / 4000
    // = 2.
    for (int i = 0; i < rows; ++i)
        data->lines.push_back({u"Região %1"_s.arg(i * 10 / rows), u"Vendedor %1"_s.arg(i * 400 / rows),
                               u"Alcatra item-%1"_s.arg(i), double(i % 97), i * 1.25});
    fillPipelines(*data);
    return data;
}

QString demoLayoutPath()
{
    return QStringLiteral(REPORT_TEST_DATA "/demo.json");
}

std::unique_ptr<report::Report> makeDemoReport(DemoData &data)
{
    return makeDemoReport(data, report::loadLayout(demoLayoutPath()));
}

std::unique_ptr<report::Report> makeDemoReport(DemoData &data, report::Layout layout)
{
    auto rep = std::make_unique<report::Report>();
    rep->setLayout(std::move(layout));
    rep->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // The report works on pointers into data and the handlers below hold it by reference, so data
    // must outlive the report.
    rep->setPipeline(u"Vendas"_s, &data.sales);
    rep->setPipeline(u"Resumo"_s, &data.products);
    rep->setHandler(u"cabecalhoAntes"_s, [](report::Report &r) {
        QImage logo(60, 24, QImage::Format_RGB32);
        logo.fill(Qt::darkRed);
        r.element(u"logo"_s).setPicture(logo);
        r.element(u"empresa"_s).setText(u"Empresa: (1) FRIGORÍFICO DEMONSTRAÇÃO - página %1"_s.arg(r.pageNo()));
    });
    rep->setHandler(u"detalheAntes"_s, [&data](report::Report &r) {
        // LINHAS is read from the current row; a seller with one line gets no footer, as it would
        // only repeat that line.
        r.band(u"rodapeVendedor"_s).setVisible(data.sales.value(u"LINHAS"_s).toLongLong() > 1);
    });
    rep->setHandler(u"resumoAntes"_s, [&data](report::Report &r) {
        const double total = r.element(u"totalResumo"_s).value().toDouble();
        r.setVariable(u"media"_s, total / data.products.rowCount());
    });
    return rep;
}

QString brl(double value)
{
    // cents rounded half away from zero, grouped by hand
    const qint64 cents = qint64(std::llround(std::fabs(value) * 100));
    QString integer = QString::number(cents / 100);
    // Dots go in from the right so that earlier positions stay valid: 1234567 becomes 1234.567,
    // then 1.234.567.
    for (int i = int(integer.size()) - 3; i > 0; i -= 3)
        integer.insert(i, u'.');
    // The sign depends on the rounded cents: -1234.5 gives "-1.234,50", but -0.004 rounds to 0
    // cents and gives "0,00" without a minus.
    return (value < 0 && cents ? u"-"_s : QString()) + integer + u',' + u"%1"_s.arg(cents % 100, 2, 10, QLatin1Char('0'));
}
