// Sorting a consultation grid by a click on a column title.
#include "exportfixture.h"

#include "reportframe/querytablemodel.h"
#include "reportframe/tf_consult_form5.h"
#include "reportframe/titlesort.h"

#include "db/query.h"

#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

TEST(TitleSortRewrite, ReplacesTheSortPartOrAddsBothMarkers)
{
    const QString where = u"/* Clausula WHERE */"_s;
    const QString orderBy = u"/* Clausula ORDER BY */"_s;
    // Where a marker is found, the lines before it stay and the rest is replaced. In the third
    // case "a" at index 2 is kept, the indented marker at index 3 is written back without its
    // spaces, and "desc" goes with the old sort. A marker at index 0 is passed over, so that
    // statement gets both markers appended like one that had none.
    struct Case {
        const char *name;
        QStringList lines;
        QString field;
        QStringList expected;
    } cases[] = {
        {"no markers", {u"select nome"_s, u"from itens"_s}, u"NOME"_s,
         {u"select nome"_s, u"from itens"_s, where, orderBy, u"ORDER BY \"NOME\""_s}},
        {"sorted before", {u"select nome"_s, where, orderBy, u"ORDER BY \"NOME\""_s}, u"CODIGO"_s,
         {u"select nome"_s, where, orderBy, u"ORDER BY \"CODIGO\""_s}},
        {"last marker counts, lines after it go",
         {u"select 1"_s, orderBy + u" x"_s, u"a"_s, u"  "_s + orderBy, u"ORDER BY 1"_s, u"desc"_s}, u"N"_s,
         {u"select 1"_s, orderBy + u" x"_s, u"a"_s, orderBy, u"ORDER BY \"N\""_s}},
        {"marker on the first line does not count", {orderBy + u" select 1"_s}, u"N"_s,
         {orderBy + u" select 1"_s, where, orderBy, u"ORDER BY \"N\""_s}},
        {"quote inside the name doubled", {u"select 1"_s, where, orderBy}, u"A\"B"_s,
         {u"select 1"_s, where, orderBy, u"ORDER BY \"A\"\"B\""_s}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(reportframe::sortedByTitle(c.lines, c.field), c.expected) << c.name;
}

// query is declared before window because the model, owned by the grid inside that window, reads
// from it. Reverse destruction removes the window and the model first.
class TitleSortWindowTest : public ExportFixture {
protected:
    void SetUp() override
    {
        ExportFixture::SetUp();
        // Names and codes sort in opposite directions and the insertion order matches neither, so
        // a click that does nothing or sorts by the wrong column is noticed.
        insert(u"Cupim"_s, u"1"_s, 1.0, 1, QVariant());
        insert(u"Alcatra"_s, u"3"_s, 1.0, 1, QVariant());
        insert(u"Bisteca"_s, u"2"_s, 1.0, 1, QVariant());
        window = std::make_unique<TF_Consult_Form5>();
        grid = new QTableView(window->clientArea());
        (new QVBoxLayout(window->clientArea()))->addWidget(grid);
        // The statement starts without markers, so the first title click has to add them.
        query.setSql(QStringList{u"select nome, codigo"_s, u"from itens"_s});
        query.open();
        grid->setModel(new reportframe::QueryTableModel(query, grid));
        window->bindTitleSort(grid);
        window->show();
        // The header needs its final geometry before clickTitle can work out a position.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Clicks the middle of the title, away from the section borders, where a press would start a
    // resize. The event goes to the viewport because that is the widget that receives the mouse in
    // a header view.
    void clickTitle(int column)
    {
        QHeaderView *header = grid->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }

    // Reads through the model rather than the query, so it checks what the grid shows after a
    // sort.
    QStringList column(int c) const
    {
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << grid->model()->index(r, c).data().toString();
        return out;
    }

    db::Query query;
    std::unique_ptr<TF_Consult_Form5> window;
    QTableView *grid = nullptr;
};

TEST_F(TitleSortWindowTest, TitleClicksSortByTheLastColumnClicked)
{
    clickTitle(0);
    EXPECT_EQ(column(0), (QStringList{u"Alcatra"_s, u"Bisteca"_s, u"Cupim"_s}));
    clickTitle(1);
    // The codes now run 1, 2, 3, which puts the names in reverse.
    EXPECT_EQ(column(0), (QStringList{u"Cupim"_s, u"Bisteca"_s, u"Alcatra"_s}));
    // The second click replaced the sort by NOME. The markers are there once and a single ORDER BY
    // follows them.
    EXPECT_EQ(query.sql(), (QStringList{u"select nome, codigo"_s, u"from itens"_s, u"/* Clausula WHERE */"_s,
                                        u"/* Clausula ORDER BY */"_s, u"ORDER BY \"CODIGO\""_s}));
    EXPECT_TRUE(hooked.isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(TitleSortWindowTest, AStatementThatNoLongerOpensGoesToTheHookWithTheCursorRestored)
{
    // The statement has a sort of its own but no marker. The click therefore appends a second
    // ORDER BY, and the result is no longer valid SQL.
    query.setSql(QStringList{u"select nome, codigo"_s, u"from itens"_s, u"order by codigo"_s});
    query.open();
    clickTitle(0);
    ASSERT_EQ(hooked.size(), 1);
    // The failed reopen leaves the query closed, and the grid shows no rows instead of the old
    // ones.
    EXPECT_FALSE(query.active());
    EXPECT_EQ(grid->model()->rowCount(), 0);
    // A null override cursor means that the wait cursor was taken back on the failure path too.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(TitleSortWindowTest, ConsultationToolBar)
{
    EXPECT_EQ(window->windowTitle(), u"F_Consult_Form5"_s);
    // isVisible() is true only inside a shown window, which SetUp provides. b_grafico is the one
    // button expected to stay hidden.
    struct Button {
        QToolButton *button;
        int left;
        QString caption, hint;
        bool visible;
    } buttons[] = {
        {window->B_Sair, 1, u"&Sair"_s, u"Fechar a janela"_s, true},
        {window->B_Localiza, 74, u"&Localizar"_s, u"Localiza um registro"_s, true},
        {window->b_detalhe, 139, u"&Detalhes"_s, u"Exibir detalhes do item selecionado"_s, true},
        {window->b_imprime, 204, u"&Imprime"_s, u"Imprimir os dados da consulta"_s, true},
        {window->b_grafico, 269, u"&Gráfico"_s, u"Exibir o gráfico da consulta"_s, false},
    };
    for (const Button &b : buttons) {
        SCOPED_TRACE(b.caption.toStdString());
        EXPECT_EQ(b.button->x(), b.left);
        EXPECT_EQ(b.button->text(), b.caption);
        EXPECT_EQ(b.button->toolTip(), b.hint);
        EXPECT_EQ(b.button->isVisible(), b.visible);
    }
    // It fills the gap between two buttons: 66 plus a width of 8 gives 74, where B_Localiza
    // begins.
    EXPECT_EQ(window->ToolButton1->geometry(), QRect(66, 0, 8, 26));
}

} // namespace
