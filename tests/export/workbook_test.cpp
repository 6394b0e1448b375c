// exportar_excel2 and exportar_excel on a print-form window, read back by openpyxl.
#include "exportfixture.h"

#include "reportframe/tf_print_form5.h"
#include "reportframe/xlsxexport.h"
#include "reportframe/xlsxexporterror.h"
#include "reportframe/xlsxtableexport.h"

#include "db/query.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

const QString question = u"Exportação concluída! \nDeseja visualizar a planilha?"_s;
const QString generationError =
    u"Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou OpenOffice."_s;
const QString overwrite = u"O Arquivo informado já existe. \nDeseja sobrescrever o arquivo existente?"_s;

// The statements name the columns in lower case, and the titles are expected in upper case, as the
// query reports them.
const QJsonArray header{text(u"NOME"_s), text(u"CODIGO"_s), text(u"PRECO"_s), text(u"QUANTIDADE"_s),
                        text(u"EMISSAO"_s)};

// The five rows cover the conversions between them: code texts that read as numbers or dates,
// nulls in different columns, dates with and without a time, and a date before the spreadsheet
// range. Both export methods run on the same rows, so their rules can be compared cell by cell.
class WorkbookTest : public ExportFixture {
protected:
    void SetUp() override
    {
        ExportFixture::SetUp();
        insert(u"Alcatra"_s, u"123"_s, 12.5, 3, QDateTime(QDate(2026, 3, 15), QTime(0, 0)));
        insert(u"Bisteca"_s, u"12,5"_s, 1234567.25, -7, QDateTime(QDate(2026, 3, 16), QTime(10, 30, 15)));
        insert(u"Cupim"_s, u"1.234"_s, QVariant(), QVariant(), QVariant());
        insert(u"Fraldinha"_s, u"15/03/2026"_s, 0.1, 0, QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
        insert(QVariant(), u"abc"_s, 2.0, 1, QDateTime(QDate(1850, 6, 1), QTime(0, 0)));
    }

    // Sorting by code fixes the row positions that the tests index: "1.234", "12,5", "123",
    // "15/03/2026", "abc", which is Cupim, Bisteca, Alcatra, Fraldinha and the row without a name.
    // Spaces surround the place of the condition, so where needs none of its own.
    void open(db::Query &q, const QString &where = {})
    {
        q.setSql(u"select nome, codigo, preco, quantidade, emissao from itens "_s + where + u" order by codigo"_s);
        q.open();
    }

    TF_Print_Form5 window;
};

TEST_F(WorkbookTest, Excel2WritesTypedCellsUnderTheHeaderAndReplacesTheFileWithoutAsking)
{
    const QString file = path(u"itens.xlsx"_s);
    // The old content is no workbook, so the export has to replace the file rather than read or
    // extend it.
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("not a workbook");
    old.close();
    db::Query q;
    open(q);
    ModalScript script;
    // "No" keeps the workbook from being opened, which the empty runner list confirms further
    // down.
    script.click(u"&No"_s);
    window.exportar_excel2(q, file);

    ASSERT_EQ(script.seen().size(), 1u);
    const SeenBox &box = script.seen()[0];
    EXPECT_EQ(box.title, u".:: Processo Concluído ::."_s);
    EXPECT_EQ(box.text, question);
    EXPECT_EQ(box.icon, QMessageBox::Question);
    EXPECT_EQ(box.buttons, (QStringList{u"&Yes"_s, u"&No"_s}));
    EXPECT_TRUE(runner->started.isEmpty());
    EXPECT_TRUE(hooked.isEmpty());

    READ_WORKBOOK(book, file);
    EXPECT_EQ(book.sheets, (QStringList{u"Relatório"_s, u"Sheet2"_s}));
    // One header row and five data rows.
    ASSERT_EQ(book.rows.size(), 6);
    EXPECT_EQ(book.rows[0], header);
    // Null number and integer: 0; null date: the zero date-time. Text fields
    // stay text, whatever they read as.
    EXPECT_EQ(book.rows[1], (QJsonArray{text(u"Cupim"_s), text(u"1.234"_s), number(0), number(0),
                                        timeOnly(u"00:00:00"_s)}));
    EXPECT_EQ(book.rows[2], (QJsonArray{text(u"Bisteca"_s), text(u"12,5"_s), number(1234567.25), number(-7),
                                        date(u"2026-03-16T10:30:15"_s)}));
    EXPECT_EQ(book.rows[3], (QJsonArray{text(u"Alcatra"_s), text(u"123"_s), number(12.5), number(3),
                                        date(u"2026-03-15T00:00:00"_s)}));
    EXPECT_EQ(book.rows[4], (QJsonArray{text(u"Fraldinha"_s), text(u"15/03/2026"_s), number(0.1), number(0),
                                        date(u"1900-01-01T00:00:00"_s)}));
    // Null text: empty cell; a date the spreadsheet cannot show: its text.
    EXPECT_EQ(book.rows[5], (QJsonArray{QJsonValue(), text(u"abc"_s), number(2), number(1),
                                        text(u"01/06/1850"_s)}));
    // The format follows the time part. Rows 1 and 3 are at midnight and show the date alone,
    // while row 2 has 10:30:15 and gets the time as well.
    EXPECT_EQ(book.format(1, 4), u"dd/mm/yyyy"_s);
    EXPECT_EQ(book.format(2, 4), u"dd/mm/yyyy hh:mm:ss"_s);
    EXPECT_EQ(book.format(3, 4), u"dd/mm/yyyy"_s);
}

TEST_F(WorkbookTest, Excel2OnTheSameWindowKeepsItsWorkbookAndOpensOnYes)
{
    // Gives the runner a handler and a program that starts, so that the "Yes" below can open the
    // file through xdg-open.
    runner->desktopHandler = u"libreoffice-calc.desktop\n"_s;
    runner->startable = {u"xdg-open"_s};
    const QString first = path(u"primeira.xlsx"_s);
    const QString second = path(u"segunda -x;rm.xlsx"_s);
    db::Query q;
    // Leaves Bisteca and Alcatra. Cupim drops out because a null price does not satisfy the
    // comparison.
    open(q, u"where preco >= 12"_s);
    ModalScript script;
    script.click(u"&No"_s).click(u"&Yes"_s);
    window.exportar_excel2(q, first);
    // The first export has already read the query to its end, so this one also checks that an
    // export starts again from the first row.
    window.exportar_excel2(q, second);

    EXPECT_EQ(script.texts(), (QStringList{question, question}));
    // Two questions, one start: the "No" for the first file opened nothing.
    ASSERT_EQ(runner->started.size(), 1);
    EXPECT_EQ(runner->started[0], (QStringList{u"xdg-open"_s, second}));
    READ_WORKBOOK(one, first);
    EXPECT_EQ(one.sheets, (QStringList{u"Relatório"_s, u"Sheet2"_s}));
    READ_WORKBOOK(two, second);
    // The window keeps its workbook between exports. The second one adds Sheet3, while the first
    // file still has two sheets.
    EXPECT_EQ(two.sheets, (QStringList{u"Relatório"_s, u"Sheet2"_s, u"Sheet3"_s}));
    // The report sheet holds this export's rows only.
    ASSERT_EQ(two.rows.size(), 3);
    EXPECT_EQ(two.cell(1, 0), text(u"Bisteca"_s));
    EXPECT_EQ(two.cell(2, 0), text(u"Alcatra"_s));
    // Another window has a workbook of its own.
    TF_Print_Form5 other;
    ModalScript again;
    again.click(u"&No"_s);
    // The first file is replaced again. Its two sheets show that nothing was carried over from the
    // other window.
    other.exportar_excel2(q, first);
    READ_WORKBOOK(three, first);
    EXPECT_EQ(three.sheets, (QStringList{u"Relatório"_s, u"Sheet2"_s}));
}

TEST_F(WorkbookTest, Excel2OfAnEmptyQueryWritesTheHeaderOnly)
{
    const QString file = path(u"vazio.xlsx"_s);
    db::Query q;
    open(q, u"where 1 = 0"_s);
    ModalScript script;
    script.click(u"&No"_s);
    window.exportar_excel2(q, file);
    EXPECT_EQ(script.texts(), QStringList{question});
    READ_WORKBOOK(book, file);
    ASSERT_EQ(book.rows.size(), 1);
    // The titles come from the query's columns, so all five are written even without a row.
    EXPECT_EQ(book.rows[0].toArray().size(), 5);
}

// Here the method handles the failure itself: one information box, nothing for the hook, no
// question about opening and no file.
TEST_F(WorkbookTest, Excel2ThatCannotWriteSaysSoAndNothingElse)
{
    db::Query q;
    open(q);
    const QString file = path(u"sem/pasta/itens.xlsx"_s);
    ModalScript script;
    window.exportar_excel2(q, file);
    ASSERT_EQ(script.seen().size(), 1u);
    EXPECT_EQ(script.seen()[0].text, generationError);
    EXPECT_EQ(script.seen()[0].title, u"Information"_s);
    EXPECT_EQ(script.seen()[0].buttons, QStringList{u"OK"_s});
    EXPECT_TRUE(hooked.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(WorkbookTest, WindowFreeWriterReportsCellsThatDoNotFit)
{
    // The column is a clob so that it can hold the long text inserted next.
    hdb->connection().execute(u"create table longo (texto clob)"_s);
    // A spreadsheet cell holds at most 32,767 characters, so 40,000 cannot fit.
    hdb->insert(u"longo"_s, {{u"texto"_s, QString(40000, u'x')}});
    db::Query q;
    q.setSql(u"select texto from longo"_s);
    q.open();
    const QString file = path(u"longo.xlsx"_s);
    // Used without a window, the writer throws instead of showing a message, and it must not leave
    // a file behind.
    reportframe::XlsxExport writer;
    EXPECT_THROW(writer.write(q, file), reportframe::XlsxExportError);
    EXPECT_FALSE(QFileInfo::exists(file));
}

// Unlike exportar_excel2, which goes by the field type, this method looks at what the value reads
// as. The code "12,5" becomes the number 12.5 and "15/03/2026" becomes a date, read day first.
TEST_F(WorkbookTest, ExcelTypesCellsByContentAndGrowsColumns)
{
    const QString file = path(u"conteudo.xlsx"_s);
    db::Query q;
    open(q);
    ModalScript script;
    // A column count of 0 stands for the whole query, so the five columns are written.
    window.exportar_excel(q, file, 0);
    ASSERT_EQ(script.seen().size(), 1u);
    EXPECT_EQ(script.seen()[0].text, u"Relatório exportado com sucesso"_s);
    EXPECT_EQ(script.seen()[0].title, u"Information"_s);
    EXPECT_TRUE(hooked.isEmpty());
    // The busy cursor must be gone again after a successful export.
    EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);

    READ_WORKBOOK(book, file);
    EXPECT_EQ(book.sheets.size(), 1);
    ASSERT_EQ(book.rows.size(), 6);
    EXPECT_EQ(book.rows[0], header);
    // Nulls are empty cells; a text that reads as a number or a date becomes
    // one ("1.234" has a group separator and stays text).
    EXPECT_EQ(book.rows[1], (QJsonArray{text(u"Cupim"_s), text(u"1.234"_s), QJsonValue(), QJsonValue(), QJsonValue()}));
    EXPECT_EQ(book.rows[2], (QJsonArray{text(u"Bisteca"_s), number(12.5), number(1234567.25), number(-7),
                                        date(u"2026-03-16T10:30:15"_s)}));
    EXPECT_EQ(book.rows[3], (QJsonArray{text(u"Alcatra"_s), number(123), number(12.5), number(3),
                                        date(u"2026-03-15T00:00:00"_s)}));
    EXPECT_EQ(book.rows[4], (QJsonArray{text(u"Fraldinha"_s), date(u"2026-03-15T00:00:00"_s), number(0.1),
                                        number(0), date(u"1900-01-01T00:00:00"_s)}));
    EXPECT_EQ(book.rows[5], (QJsonArray{QJsonValue(), text(u"abc"_s), number(2), number(1), text(u"01/06/1850"_s)}));
    // Widths grow to a value's length + 10 ("Fraldinha", "15/03/2026", "1234567,25",
    // "16/03/2026 10:30:15") or a title's + 3 ("QUANTIDADE"); the writer stores
    // them with its padding of under a character.
    const std::pair<const char16_t *, double> widths[] = {
        {u"A", 19}, {u"B", 20}, {u"C", 20}, {u"D", 13}, {u"E", 29}};
    // The centre and tolerance of 0.5 accept a range of one character above the expected width.
    // For column A, 9 letters plus 10 give 19, so 19 to 20 passes.
    for (const auto &[column, width] : widths)
        EXPECT_NEAR(book.widths.value(QString::fromUtf16(column)).toDouble(), width + 0.5, 0.5)
            << QString::fromUtf16(column).toStdString();
}

TEST_F(WorkbookTest, ExcelWritesTheFirstColumnsAndAnEmptyQueryAsAnEmptySheet)
{
    // rows counts the header too: 1 + 5 = 6. A count of 9 is cut down to the five columns that
    // exist. The empty query gives a sheet without even the titles, where exportar_excel2 would
    // still write them.
    struct Case {
        const char *name;
        QString where;
        int columnCount;
        int rows, columns;
    } cases[] = {
        {"three of five", {}, 3, 6, 3},
        {"more than there are", {}, 9, 6, 5},
        {"empty query", u"where 1 = 0"_s, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.name) + u".xlsx"_s);
        db::Query q;
        open(q, c.where);
        ModalScript script;
        window.exportar_excel(q, file, c.columnCount);
        EXPECT_EQ(script.texts(), QStringList{u"Relatório exportado com sucesso"_s});
        READ_WORKBOOK(book, file);
        ASSERT_EQ(book.rows.size(), c.rows);
        // The empty sheet has no row 0 to compare.
        if (c.rows) {
            QJsonArray titles;
            for (int i = 0; i < c.columns; ++i)
                titles << header[i];
            EXPECT_EQ(book.rows[0], titles);
        }
    }
}

TEST_F(WorkbookTest, ExcelThatCannotWriteGoesToTheHookWithTheCursorRestored)
{
    db::Query q;
    open(q);
    const QString file = path(u"sem/pasta/itens.xlsx"_s);
    ModalScript script;
    // No box is shown here. The failure leaves exportar_excel, and guarded hands it to the hook
    // with the file path in its message.
    ui::guarded(&window, [&] { window.exportar_excel(q, file, 0); });
    EXPECT_TRUE(script.seen().empty());
    ASSERT_EQ(hooked.size(), 1);
    EXPECT_TRUE(hooked[0].contains(file)) << hooked[0].toStdString();
    // The cursor has to be restored on the way out of the failed export as well.
    EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);
}

} // namespace

namespace {

// A workbook for reading: captions, formats, widths, bold frozen header with
// filter buttons, one sheet per query.
TEST_F(WorkbookTest, TableWorkbookIsMadeForReading)
{
    db::Query itens, resumo;
    open(itens);
    // The aliases are looked up as LINHAS and TOTAL in the column list below.
    resumo.setSql(u"select count(*) linhas, sum(preco) total from itens"_s);
    resumo.open();
    const QString file = path(u"tabela.xlsx"_s);
    // Each sheet is given as a caption, an open query and its columns, and each column as field,
    // title and number format. CODIGO is not listed, so it is left out of the sheet although the
    // query returns it.
    const std::vector<int> rows = reportframe::XlsxTableExport().write(
        {{u"Itens"_s, &itens,
          {{u"NOME"_s, u"Nome do Item"_s, {}},
           {u"PRECO"_s, u"Preço"_s, u"#,##0.00"_s},
           {u"QUANTIDADE"_s, u"Qtde"_s, u"#,##0.000"_s},
           {u"EMISSAO"_s, u"Emissão"_s, {}}},
          std::nullopt},
         {u"Resumo"_s, &resumo, {{u"LINHAS"_s, u"Linhas"_s, u"0"_s}, {u"TOTAL"_s, u"Total"_s, u"#,##0.00"_s}},
          std::nullopt}},
        file);
    // The result holds data rows per sheet without the header: five items and one summary line.
    EXPECT_EQ(rows, (std::vector<int>{5, 1}));

    READ_WORKBOOK(book, file);
    EXPECT_EQ(book.sheets, (QStringList{u"Itens"_s, u"Resumo"_s}));
    const QJsonObject sheet = book.details.at(0).toObject();
    const QJsonArray cells = sheet[u"rows"_s].toArray();
    EXPECT_EQ(cells.at(0).toArray(),
              (QJsonArray{text(u"Nome do Item"_s), text(u"Preço"_s), text(u"Qtde"_s), text(u"Emissão"_s)}));
    EXPECT_EQ(sheet[u"bold"_s].toArray().at(0).toArray(), (QJsonArray{true, true, true, true}));
    EXPECT_EQ(sheet[u"bold"_s].toArray().at(1).toArray().at(0), false);
    // Freezing at A2 keeps row 1 in view while the rest scrolls.
    EXPECT_EQ(sheet[u"frozen"_s].toString(), u"A2"_s);
    // Four columns and six rows, so the filter range takes in the header and the five items.
    EXPECT_EQ(sheet[u"filter"_s].toString(), u"A1:D6"_s);
    // rows by code: "Cupim" has no price (an empty cell); "Bisteca" 1.234.567,25 and -7
    const QJsonArray bisteca = cells.at(2).toArray();
    EXPECT_EQ(bisteca.at(1), number(1234567.25));
    EXPECT_EQ(bisteca.at(2), number(-7));
    const QJsonArray formats = sheet[u"formats"_s].toArray().at(2).toArray();
    EXPECT_EQ(formats.at(1).toString(), u"#,##0.00"_s);
    EXPECT_EQ(formats.at(2).toString(), u"#,##0.000"_s);
    // Emissão was given no format of its own, so the value decides. Bisteca's date has a time and
    // is shown with it.
    EXPECT_EQ(formats.at(3).toString(), u"dd/mm/yyyy hh:mm:ss"_s);
    EXPECT_TRUE(cells.at(1).toArray().at(1).isNull());
    // widths fit the widest text: "1,234,567.25" (12), "Nome do Item" in bold, "-7.000" under "Qtde"
    const QJsonObject widths = sheet[u"widths"_s].toObject();
    // Bold letters are wider, so the 12 characters of the title need at least 12 × 1.1 = 13.2.
    EXPECT_GE(widths[u"A"_s].toDouble(), 12 * 1.1);
    EXPECT_GE(widths[u"B"_s].toDouble(), 12);
    // The upper bounds catch a column sized far beyond its text, which a minimum alone would let
    // through.
    EXPECT_LE(widths[u"B"_s].toDouble(), 12 + 4);
    EXPECT_GE(widths[u"C"_s].toDouble(), 6);
    EXPECT_LE(widths[u"C"_s].toDouble(), 10);
    // "16/03/2026 10:30:15" has 19 characters.
    EXPECT_GE(widths[u"D"_s].toDouble(), 19);

    const QJsonObject summary = book.details.at(1).toObject();
    // The count takes in the row with the null price, while the sum skips it: 12.5 + 1234567.25 +
    // 0.1 + 2 = 1234581.85.
    EXPECT_EQ(summary[u"rows"_s].toArray().at(1).toArray(), (QJsonArray{number(5), number(1234581.85)}));
    EXPECT_EQ(summary[u"filter"_s].toString(), u"A1:B2"_s);
    EXPECT_EQ(summary[u"formats"_s].toArray().at(1).toArray().at(0).toString(), u"0"_s);
}

} // namespace
