// The report as the batch tool writes it, read back: the PDF's texts and
// positions, the rows as CSV, on the hand-worked dataset.
#include "commission_suite.h"
#include "pdftext.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Word boxes are measured from the page edge while the expected positions are measured from the
// report's band, so the tests subtract this from a box before comparing. The header test shifts
// both axes, the large report only the horizontal one, because it checks nothing vertical.
constexpr double margin = 6.35;   // mm

class Ven111ReportOutput : public ven111test::CommissionSuite {
protected:
    // Keeps the order of pdf.lines(), which the callers rely on: one compares the whole list in
    // sequence and takes its last entry as the footer.
    static QStringList lineTexts(const PdfText &pdf)
    {
        QStringList texts;
        for (const PdfText::Line &line : pdf.lines())
            texts.append(line.text);
        return texts;
    }
};

// A file that cannot be opened gives a null string, which compares as empty, so a missing CSV
// shows up as a failed comparison with the expected text.
QString fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

TEST_F(Ven111ReportOutput, PdfLinesTotalsAndSummary)
{
    const QString pdfPath = ven111test::scratchPath(u"all.pdf"_s);
    const ven111test::ToolRun tool = run({u"--pdf"_s, pdfPath});
    ASSERT_EQ(tool.exitCode, 0) << tool.errorText.toStdString();
    const PdfText pdf = readPdf(pdfPath);
    // Must hold before the lines are compared: the expected list describes one page with one
    // header, and the last line is taken as the only footer.
    ASSERT_EQ(pdf.pageCount, 1);
    QStringList lines = lineTexts(pdf);
    ASSERT_FALSE(lines.isEmpty());
    // The footer is taken off the list because only its beginning and end are fixed here; what
    // stands between them is not checked, and the rest can then be compared exactly.
    const QString footer = lines.takeLast();
    EXPECT_TRUE(footer.startsWith(u"TALMERIX - Software Usuário: ANA "_s)) << footer.toStdString();
    EXPECT_TRUE(footer.endsWith(u" Pág. 1/1"_s)) << footer.toStdString();
    // The whole list is compared, so a missing, extra or moved line fails. Commission is the
    // received value times the rate: 1.000,00 at 2 % gives 20,00 and 500,00 at 3 % gives 15,00,
    // together agent 1's 35,00. Agents 3 and 4 add 4,00 and 0,00 for team 10's 39,00, and team
    // 20's 12,50 brings the grand total to 51,50. In the summary, table 1 has 39,00 over 1.900,00,
    // which is 2,05 %.
    const QStringList expected = {
        u"Relatório Análise Comissões Faturamento x Liquidação"_s,
        u"Empresa: ( 01) Norda Alimentos S.A."_s,
        u"Agente: 0 < Todos >"_s,
        u"Período: 01/03/2024 a 31/03/2024"_s,
        u"Equipes: < Todas >"_s,
        u"VEN111"_s,
        u"Faturado Recebido Comissão"_s,
        u"Tabela"_s,
        u"Equipe Agente Qtde Peso Valor Qtde Peso Valor % Valor"_s,
        // the team and agent names only on their first line
        u"Equipe 10 1 Antônio Carvalho 10,000 100,00 1.700,00 10,000 100,00 1.000,00 1 2,00 20,00"_s,
        u"5,000 50,00 1.700,00 5,000 50,00 500,00 1 3,00 15,00"_s,
        // agent totals: two lines; none after the single-line agents 3 and 4
        u"15,000 150,00 3.400,00 15,000 150,00 1.500,00 35,00"_s,
        u"3 Carlos Pereira 4,000 40,00 400,00 4,000 40,00 400,00 1 1,00 4,00"_s,
        u"4 Diana Lopes 1,000 10,00 0,00 1,000 10,00 0,00 3 2,00 0,00"_s,
        // team totals after the team's last agent
        u"20,000 200,00 3.800,00 20,000 200,00 1.900,00 39,00"_s,
        u"Equipe 20 2 Beatriz Souza 8,000 80,00 600,00 8,000 80,00 500,00 2 2,50 12,50"_s,
        u"8,000 80,00 600,00 8,000 80,00 500,00 12,50"_s,
        // summary per price table, most received first; no rate where nothing was received
        u"Resumo"_s,
        u"19,000 190,00 3.800,00 19,000 190,00 1.900,00 1 2,05 39,00"_s,
        u"8,000 80,00 600,00 8,000 80,00 500,00 2 2,50 12,50"_s,
        u"1,000 10,00 0,00 1,000 10,00 0,00 3 0,00"_s,
        // overall rate: 51.50 over 2,400.00 = 2.1458 %
        u"Total Geral: 28,000 280,00 4.400,00 28,000 280,00 2.400,00 2,15 51,50"_s,
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(Ven111ReportOutput, HeaderTextsAtTheirPositions)
{
    const QString pdfPath = ven111test::scratchPath(u"header.pdf"_s);
    ASSERT_EQ(run({u"--pdf"_s, pdfPath}).exitCode, 0);
    const PdfText pdf = readPdf(pdfPath);
    struct Case {
        QString word;      // first word of the text, or last for right-aligned ones
        double edge;       // left edge, or right edge when right-aligned (mm from the band)
        bool rightAligned;
        double top, height;
    };
    // Edges are written as left plus width, so a right-aligned text ends at the sum: "Empresa:" at
    // 14.821 + 12.436 = 27.257 mm. The middle of "Tabela" is its left plus half its width, 249.010
    // mm.
    const Case cases[] = {
        {u"Liquidação"_s, 148.961 + 135.467, true, 8.202, 5.821},
        {u"Empresa:"_s, 14.821 + 12.436, true, 17.199, 3.704},
        {u"("_s, 28.839, false, 17.199, 3.704},
        {u"Agente:"_s, 17.463 + 9.789, true, 21.963, 3.704},
        {u"Período:"_s, 16.401 + 10.848, true, 26.454, 3.704},
        {u"01/03/2024"_s, 28.836, false, 26.454, 3.704},
        {u"Equipes:"_s, 15.875 + 11.377, true, 30.956, 3.704},
        {u"VEN111"_s, 272.258 + 11.642, true, 33.074, 3.969},
        {u"Tabela"_s, 243.320 + 11.380 / 2, false, 43.134, 3.704},   // centred: checked by its middle
    };
    for (const Case &c : cases) {
        const PdfWord *word = pdf.find(c.word, 1);
        ASSERT_TRUE(word) << c.word.toStdString();
        const QRectF box = word->box.translated(-margin, -margin);
        // "Tabela" is recognised by its word and overrides the flag, since the table has no third
        // kind of alignment.
        const double edge = c.word == u"Tabela"_s ? box.center().x() : c.rightAligned ? box.right() : box.left();
        EXPECT_NEAR(edge, c.edge, 0.5) << c.word.toStdString();
        // Vertically the word only has to lie within its text's height, with half a millimetre to
        // spare at both ends: "Empresa:" may reach from 16.699 to 21.403 mm.
        EXPECT_GE(box.top(), c.top - 0.5) << c.word.toStdString();
        EXPECT_LE(box.bottom(), c.top + c.height + 0.5) << c.word.toStdString();
    }
}

TEST_F(Ven111ReportOutput, NothingReceivedPrintsNoOverallRate)
{
    const QString pdfPath = ven111test::scratchPath(u"agent4.pdf"_s);
    const ven111test::ToolRun tool = run({u"--agente"_s, u"4"_s, u"--pdf"_s, pdfPath});
    ASSERT_EQ(tool.exitCode, 0) << tool.errorText.toStdString();
    const QStringList lines = lineTexts(readPdf(pdfPath));
    // The filter line in the header carries the agent's name in capitals, unlike the detail lines,
    // which print "Diana Lopes".
    EXPECT_TRUE(lines.contains(u"Agente: 4 DIANA LOPES"_s)) << lines.join(u'\n').toStdString();
    // Seven figures follow the caption instead of the usual eight: three billed, three received
    // and the commission. A printed rate would add one before the last, and since contains()
    // compares whole lines, the test would fail.
    EXPECT_TRUE(lines.contains(u"Total Geral: 1,000 10,00 0,00 1,000 10,00 0,00 0,00"_s)) << lines.join(u'\n').toStdString();
}

TEST_F(Ven111ReportOutput, RowsAsCsv)
{
    const QString rows = ven111test::scratchPath(u"rows.csv"_s);
    const QString summary = ven111test::scratchPath(u"summary.csv"_s);
    const QString xlsx = ven111test::scratchPath(u"rows.xlsx"_s);
    // One run writes all three outputs, so they describe the same selection. Team 20 leaves a
    // single row and a single price table, short enough to compare each CSV file in full.
    const ven111test::ToolRun tool = run({u"--equipes"_s, u"20"_s, u"--csv"_s, rows, u"--resumo-csv"_s, summary,
                                          u"--xlsx"_s, xlsx});
    ASSERT_EQ(tool.exitCode, 0) << tool.errorText.toStdString();
    // The CSV has plain numbers with a decimal point and no padding, 12.5 where the PDF prints
    // 12,50, because the comma separates the fields. The adjacent literals join into one string,
    // and the suffix on the last applies to all of it.
    EXPECT_EQ(fileText(rows),
              u"CODIGO_EQUIPE_VENDA,ID_EQUIPE_VENDA,EQUIPE,CODIGO_REPRESENTANTE,AGENTE,ALIQUOTA_COMISSAO,"
              "SEQUENCIAL_TABELA_PRECO,NUMERO_TABELA,QUANTIDADE_FATURADO,PESO_FATURADO,VALOR_FATURADO,"
              "QUANTIDADE_RECEBIDO,PESO_RECEBIDO,VALOR_RECEBIDO,VALOR_COMISSAO,QUANTIDADE_ALIQUOTAS\n"
              "20,20,Equipe 20,2,2 Beatriz Souza,2.5,12,2,8,80,600,8,80,500,12.5,1\n"_s);
    // The rate comes last here and follows from the two figures before it: 12.5 over 500 is 2.5 %.
    EXPECT_EQ(fileText(summary),
              u"NUMERO_TABELA,QUANTIDADE_FATURADO,PESO_FATURADO,VALOR_FATURADO,QUANTIDADE_RECEBIDO,"
              "PESO_RECEBIDO,VALOR_RECEBIDO,VALOR_COMISSAO,ALIQUOTA_COMISSAO\n"
              "2,8,80,600,8,80,500,12.5,2.5\n"_s);
    EXPECT_TRUE(tool.outputText.contains(u"Consultas: 1 linhas, 1 tabelas de preço"_s)) << tool.outputText.toStdString();

    // The workbook speaks the report's language: its captions and formats, the summary on a sheet of its own.
    const QJsonObject book = ven111test::readWorkbook(xlsx);
    ASSERT_FALSE(book.isEmpty()) << "openpyxl could not read the workbook";
    EXPECT_EQ(book[u"sheets"_s].toArray(), (QJsonArray{u"VEN111"_s, u"Resumo"_s}));
    // The entries of "details" stand in the order of the sheets: 0 is the rows, 1 the summary.
    const QJsonObject rowsSheet = book[u"details"_s][0].toObject();
    // A cell is an object with its text under "s" or its number under "n". Whole objects are
    // compared, so a heading must be text and carry nothing else.
    EXPECT_EQ(rowsSheet[u"rows"_s][0].toArray(),
              (QJsonArray{QJsonObject{{u"s"_s, u"Equipe"_s}}, QJsonObject{{u"s"_s, u"Agente"_s}},
                          QJsonObject{{u"s"_s, u"Faturado Qtde"_s}}, QJsonObject{{u"s"_s, u"Faturado Peso"_s}},
                          QJsonObject{{u"s"_s, u"Faturado Valor"_s}}, QJsonObject{{u"s"_s, u"Recebido Qtde"_s}},
                          QJsonObject{{u"s"_s, u"Recebido Peso"_s}}, QJsonObject{{u"s"_s, u"Recebido Valor"_s}},
                          QJsonObject{{u"s"_s, u"Comissão Tabela"_s}}, QJsonObject{{u"s"_s, u"Comissão %"_s}},
                          QJsonObject{{u"s"_s, u"Comissão Valor"_s}}, QJsonObject{{u"s"_s, u"Código Equipe"_s}},
                          QJsonObject{{u"s"_s, u"Código Agente"_s}}}));
    EXPECT_EQ(rowsSheet[u"rows"_s][1][0].toObject()[u"s"_s].toString(), u"Equipe 20"_s);
    // Reading "n" also proves that the cell holds a number: a text cell has no such key and would
    // give 0.
    EXPECT_EQ(rowsSheet[u"rows"_s][1][4].toObject()[u"n"_s].toDouble(), 600);
    // Formats of the first data row, in the order of the thirteen captions above: three decimals
    // for quantities, two for weights, values and the rate, none for the price table and the
    // codes.
    EXPECT_EQ(rowsSheet[u"formats"_s][1].toArray(),
              (QJsonArray{u"General"_s, u"General"_s, u"#,##0.000"_s, u"#,##0.00"_s, u"#,##0.00"_s, u"#,##0.000"_s,
                          u"#,##0.00"_s, u"#,##0.00"_s, u"0"_s, u"#,##0.00"_s, u"#,##0.00"_s, u"0"_s, u"0"_s}));
    EXPECT_EQ(rowsSheet[u"frozen"_s].toString(), u"A2"_s);
    // M is the thirteenth column, and row 2 the only data row under the headings.
    EXPECT_EQ(rowsSheet[u"filter"_s].toString(), u"A1:M2"_s);
    EXPECT_TRUE(rowsSheet[u"bold"_s][0][0].toBool());
    EXPECT_GE(rowsSheet[u"widths"_s][u"A"_s].toDouble(), 9);   // "Equipe 20"
    const QJsonObject summarySheet = book[u"details"_s][1].toObject();
    EXPECT_EQ(summarySheet[u"rows"_s][0][6].toObject()[u"s"_s].toString(), u"Comissão Tabela"_s);
    EXPECT_EQ(summarySheet[u"rows"_s][1][8].toObject()[u"n"_s].toDouble(), 12.5);
    // The range ends at the one price table's row, before the total that closes the sheet.
    EXPECT_EQ(summarySheet[u"filter"_s].toString(), u"A1:I2"_s);
}

// Printed, each sheet is landscape, one page wide, its header on every page;
// the summary ends with the PDF's "Total Geral": the sums and the overall rate.
TEST_F(Ven111ReportOutput, WorkbookPrintsLikeTheReportWithTheGrandTotal)
{
    const QString xlsx = ven111test::scratchPath(u"printed.xlsx"_s);
    const ven111test::ToolRun tool = run({u"--xlsx"_s, xlsx});
    ASSERT_EQ(tool.exitCode, 0) << tool.errorText.toStdString();
    const QJsonObject book = ven111test::readWorkbook(xlsx);
    ASSERT_FALSE(book.isEmpty()) << "openpyxl could not read the workbook";
    for (const QJsonValue &sheet : book[u"details"_s].toArray()) {
        const QJsonObject print = sheet[u"print"_s].toObject();
        EXPECT_EQ(print[u"orientation"_s].toString(), u"landscape"_s);
        EXPECT_TRUE(print[u"fitted"_s].toBool());
        EXPECT_EQ(print[u"wide"_s].toInt(), 1);
        // Zero pages high sets no limit: the sheet is scaled to one page in width and runs down
        // over as many pages as it needs.
        EXPECT_EQ(print[u"high"_s].toInt(), 0);
        EXPECT_EQ(print[u"titleRows"_s].toString(), u"$1:$1"_s);
    }

    const QJsonObject summary = book[u"details"_s][1].toObject();
    const QJsonArray rows = summary[u"rows"_s].toArray();
    // The headings, at least one price table and the total. The full dataset has three price
    // tables, so five rows, and the filter checked at the end must stop at I4.
    ASSERT_GE(rows.size(), 3);
    const QJsonArray total = rows.last().toArray();
    EXPECT_EQ(total[6].toObject()[u"s"_s].toString(), u"Total Geral"_s);
    // Sums of every price table's line; the rate from the sums, as the PDF prints it.
    for (const int column : {0, 1, 2, 3, 4, 5, 8}) {
        // Columns 6 and 7 are left out of the loop because they hold the caption and the rate,
        // which are not sums.
        double sum = 0;
        // Starts after the headings and stops before the last row; including the total itself
        // would double the sum.
        for (qsizetype row = 1; row < rows.size() - 1; ++row)
            sum += rows[row][column].toObject()[u"n"_s].toDouble();
        EXPECT_NEAR(total[column].toObject()[u"n"_s].toDouble(), sum, 1e-6) << column;
    }
    const double rate = total[8].toObject()[u"n"_s].toDouble() / total[5].toObject()[u"n"_s].toDouble() * 100;
    // The tolerance admits a rate rounded to two decimals: 51.50 over 2,400.00 is 2.1458, and 2.15
    // is 0.0042 away. An average of the tables' rates would not pass.
    EXPECT_NEAR(total[7].toObject()[u"n"_s].toDouble(), rate, 0.005);
    EXPECT_TRUE(summary[u"bold"_s].toArray().last()[6].toBool());
    // The total stays out of the filter's range.
    EXPECT_EQ(summary[u"filter"_s].toString(), u"A1:I%1"_s.arg(rows.size() - 1));
}

TEST_F(Ven111ReportOutput, CompanyAndAgentCheckedAsTheWindowDoes)
{
    struct Case {
        QStringList arguments;
        QString message;
    };
    const Case cases[] = {
        {{u"--empresa"_s, u"3"_s}, u"Empresa 3 não disponível para o usuário ANA"_s},     // not allowed
        {{u"--empresa"_s, u"2"_s}, u"Empresa 2 não disponível para o usuário ANA"_s},     // no sales parameters
        {{u"--agente"_s, u"99"_s}, u"Representante Inválido! Não Cadastrado no Sistema ou não pertence a esta equipe!"_s},
        {{u"--de"_s, u"01/01/2023"_s, u"--ate"_s, u"31/01/2023"_s}, u"Não Existe Dados para Exibição"_s},
    };
    for (const Case &c : cases) {
        // The cases share one path, which works because none may leave a file there; a refused
        // report must not create even an empty one.
        const QString pdfPath = ven111test::scratchPath(u"refused.pdf"_s);
        const ven111test::ToolRun tool = run(c.arguments + QStringList{u"--pdf"_s, pdfPath});
        EXPECT_EQ(tool.exitCode, 1) << c.arguments.join(u' ').toStdString();
        EXPECT_TRUE(tool.errorText.contains(c.message)) << tool.errorText.toStdString();
        EXPECT_FALSE(QFile::exists(pdfPath));
    }
}

namespace {

// The 100,000-order demo database over a year: totals of nine digits and
// more in the report's narrow columns.
TEST(Ven111LargeReport, EveryTotalIsPrintedWholeInsideItsColumn)
{
    // The fixed seed and end date make the orders repeatable, and the period asked for below is
    // the year that ends on that same day.
    testsupport::HostDatabase large({.orders = 100000, .seed = 7, .endDate = QDate(2026, 12, 15)});
    const QString pdfPath = ven111test::scratchPath(u"large.pdf"_s);
    const QString summaryPath = ven111test::scratchPath(u"large_summary.csv"_s);
    const ven111test::ToolRun tool = ven111test::runBatchTool(
        {u"--db"_s, large.path(), u"--user"_s, u"demo"_s, u"--empresa"_s, u"1"_s, u"--de"_s, u"16/12/2025"_s,
         u"--ate"_s, u"15/12/2026"_s, u"--pdf"_s, pdfPath, u"--resumo-csv"_s, summaryPath});
    ASSERT_EQ(tool.exitCode, 0) << tool.errorText.toStdString();

    // The summary's figures as the report prints them: every line and the totals.
    QFile csv(summaryPath);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // The columns are looked up by name in this first line, so their order in the file does not
    // matter.
    const QStringList header = QString::fromUtf8(csv.readLine()).trimmed().split(u',');
    // Each column with the decimals the report prints: three for quantities, two for the others.
    const std::pair<QString, int> columns[] = {{u"QUANTIDADE_FATURADO"_s, 3}, {u"PESO_FATURADO"_s, 2},
                                               {u"VALOR_FATURADO"_s, 2},      {u"QUANTIDADE_RECEBIDO"_s, 3},
                                               {u"PESO_RECEBIDO"_s, 2},       {u"VALOR_RECEBIDO"_s, 2},
                                               {u"VALOR_COMISSAO"_s, 2}};
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    QStringList figures;
    std::vector<double> totals(std::size(columns));
    while (!csv.atEnd()) {
        const QStringList cells = QString::fromUtf8(csv.readLine()).trimmed().split(u',');
        for (std::size_t i = 0; i < std::size(columns); ++i) {
            const double value = cells.at(header.indexOf(columns[i].first)).toDouble();
            // Formatted as the PDF shows it, so that the text can be searched for as it stands:
            // 1234.5 with two decimals becomes 1.234,50.
            figures << brazil.toString(value, 'f', columns[i].second);
            totals[i] += value;
        }
    }
    for (std::size_t i = 0; i < std::size(columns); ++i)
        figures << brazil.toString(totals[i], 'f', columns[i].second);
    // Each price table gives seven figures and the totals seven more, so more than 14 means at
    // least two price tables were read.
    ASSERT_GT(figures.size(), 14);
    // Makes sure the data really strains the columns: 100.000.000,00 is 14 characters long. With
    // smaller figures the test would pass without proving anything.
    EXPECT_TRUE(std::any_of(figures.begin(), figures.end(), [](const QString &f) { return f.size() >= 14; }));

    // Each stands whole inside one of the grid's number columns (left, width in mm).
    const std::pair<double, double> grid[] = {{136.525, 14.023}, {152.657, 15.610}, {170.127, 15.610},
                                              {188.119, 14.817}, {204.523, 16.669}, {223.309, 16.404},
                                              {256.646, 8.203},  {267.746, 15.338}};
    const PdfText pdf = readPdf(pdfPath);
    for (const QString &figure : figures) {
        // The text must match completely, so a figure cut short or split into two words is not
        // found and fails below. If the same figure is printed more than once, the last one found
        // is measured.
        const PdfWord *word = nullptr;
        for (const PdfWord &w : pdf.words)
            if (w.text == figure)
                word = &w;
        ASSERT_TRUE(word) << figure.toStdString();
        const QRectF box = word->box.translated(-margin, 0);
        // Any of the columns will do, not necessarily the figure's own. Both edges must fit the
        // same one, with 0.3 mm to spare: the third column admits 169.827 to 186.037 mm.
        const bool inside = std::any_of(std::begin(grid), std::end(grid), [&box](const auto &column) {
            return box.left() >= column.first - 0.3 && box.right() <= column.first + column.second + 0.3;
        });
        EXPECT_TRUE(inside) << figure.toStdString() << " from " << box.left() << " to " << box.right() << " mm";
    }
}

} // namespace
