// The report lookup against a real database: selection mode, active filter,
// painting and column widths.
#include "lookup/activerowdelegate.h"
#include "lookup/tf_pesquisaglobal5report.h"
#include "lookupdatabase.h"
#include "modaldriver.h"
#include "qstringprinter.h"
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QTableView>
#include <gtest/gtest.h>
#include <ui/application.h>

using namespace Qt::StringLiterals;

namespace {

// Each test opens a TF_PesquisaGlobal5Report through whileModal, drives it with keys and clicks
// while it is modal, and compares what Open returned with the expected rows. The tests keep three
// outcomes apart: no value after a cancel or a failed query, an empty list after OK with nothing
// ticked, and otherwise a list of values. ReportLookup::open fills the parameters before each
// opening because they are reset when the dialog ends. One dialog serves a whole test, so state
// left by one opening can reach the next.
const QString plainSql =
    u"SELECT codigo AS \"Código\", nome AS \"Nome\" FROM norda.item_teste WHERE codigo < 100"_s;
// SEL supplies the tick box column in selection mode, which moves the code to column 1 and the
// name to column 2. The statement ends in its WHERE clause, so a test can append a further AND
// condition.
const QString selectionSql = u"SELECT 0 AS SEL, codigo AS \"Código\", nome AS \"Nome\"\n"
                             "  FROM norda.item_teste WHERE codigo < 100"_s;
const QString activeSql = u"SELECT codigo AS \"Código\", nome AS \"Nome\", ativo\n"
                          "  FROM norda.item_teste WHERE codigo < 100"_s;

QTableView *grid(QDialog &d)
{
    return child<QTableView>(d, "cxGrid1");
}

int rows(QDialog &d)
{
    return grid(d)->model()->rowCount();
}

// Return runs the search, even with an empty word, for which keyClicks sends nothing. When the
// search leaves exactly one row the dialog confirms and closes, so a step that needs it open must
// not follow such a search.
void searchFor(QDialog &d, const QString &word)
{
    auto *box = child<QLineEdit>(d, "Word_Search");
    box->setFocus();
    box->clear();
    QTest::keyClicks(box, word);
    QTest::keyClick(box, Qt::Key_Return);
}

// Ticks a row with the keyboard, as a user does with Space on the box.
void tick(QDialog &d, int row)
{
    QTableView *g = grid(d);
    g->setCurrentIndex(g->model()->index(row, 0));
    press(g, Qt::Key_Space);
}

class ReportLookup : public OnLookupDatabase {
protected:
    void SetUp() override
    {
        OnLookupDatabase::SetUp();
        // A skip in the base SetUp returns only from that function. Without this check the dialog
        // would be built for a test whose body will not run.
        if (IsSkipped())
            return;
        dialog = std::make_unique<TF_PesquisaGlobal5Report>();
        ui::Application::instance().setExceptionHook(
            [this](QObject *, const std::exception &e) { errors << ui::exceptionMessage(e); });
    }
    // The hook captures this, so it has to be removed before the fixture is destroyed.
    void TearDown() override { ui::Application::instance().clearExceptionHook(); }

    std::optional<QStringList> open(const QString &sql, bool selection,
                                    const std::function<void(QDialog &)> &act)
    {
        dialog->parametrosPesquisa.Sql = sql;
        dialog->parametrosPesquisa.utilizaMultiplasSelecao = selection;
        return whileModal([this] { return dialog->Open(); }, act);
    }

    std::unique_ptr<TF_PesquisaGlobal5Report> dialog;
    QStringList errors;
};

// A search that leaves one row confirms by itself, even in selection mode with no box ticked. The
// row has code 4, so the word and the added condition codigo = 4 lead to the same answer. The
// apostrophe in the word must reach the database as part of the text and not end a string literal.
TEST_P(ReportLookup, OneRowIsTheAnswerAtOnce)
{
    struct Case {
        const char *what;
        QString sql;
        bool selection;
        QString word;   // empty: the search run on show finds the one row
    };
    const Case cases[] = {
        {"searched", plainSql, false, u"d'ouro"_s},
        {"searched, selection mode, never ticked", selectionSql, true, u"d'ouro"_s},
        {"on show", plainSql + u" AND codigo = 4"_s, false, {}},
        {"on show, selection mode", selectionSql + u" AND codigo = 4"_s, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = open(c.sql, c.selection, [&](QDialog &d) {
            searchFor(d, c.word);
            EXPECT_FALSE(d.isVisible());
        });
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, QStringList{QString::number(items::costelaOuro)});
        EXPECT_EQ(dialog->parametrosPesquisa.Sql, QString()) << "parameters reset after OK";
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_P(ReportLookup, SelectionModeReturnsTheTickedRows)
{
    using Act = std::function<void(QDialog &)>;
    auto ok = [](QDialog &d) { QTest::mouseClick(child<QWidget>(d, "B_OK"), Qt::LeftButton); };
    auto click = [](const char *button) {
        return [button](QDialog &d) { QTest::mouseClick(child<QWidget>(d, button), Qt::LeftButton); };
    };
    struct Case {
        const char *what;
        std::vector<Act> steps;
        QStringList expected;
    };
    // Results follow the grid's order and not the order of ticking: row 3 and then row 1 give 2
    // and 4, as row n holds code n + 1. In the invert case, ticking row 2 and inverting leaves all
    // but code 3, and the next button clears them. Row 4 is then ticked, and two inversions go
    // through all but code 5 and back to code 5 alone.
    const Case cases[] = {
        {"nothing ticked: an empty list", {ok}, {}},
        {"two ticks", {[](QDialog &d) { tick(d, 3); }, [](QDialog &d) { tick(d, 1); }, ok},
         {u"2"_s, u"4"_s}},
        {"ticks go with a new search",
         {[](QDialog &d) { tick(d, 0); }, [](QDialog &d) { searchFor(d, u"alcatra"_s); }, ok},
         {}},
        {"all, then untick one", {click("b_SelecionarTodos"), [](QDialog &d) { tick(d, 0); }, ok},
         {u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s, u"9"_s, u"10"_s, u"11"_s,
          u"12"_s}},
        {"invert", {[](QDialog &d) { tick(d, 2); }, click("b_InverterSelecao"),
                    click("b_DesmarcarTodos"), [](QDialog &d) { tick(d, 4); },
                    click("b_InverterSelecao"), click("b_InverterSelecao"), ok},
         {u"5"_s}},
        {"double click ticks and confirms",
         {[](QDialog &d) { tick(d, 6); },
          [](QDialog &d) {
              // Row 9 holds code 10. The double click lands on the name and not on the box, adds
              // its row to the one ticked before, and closes the dialog without OK.
              QTableView *g = grid(d);
              const QPoint at = g->visualRect(g->model()->index(9, 2)).center();
              QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
              QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
          }},
         {u"7"_s, u"10"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        child<QLineEdit>(*dialog, "Word_Search")->clear();   // the word stays from call to call
        const auto result = open(selectionSql, true, [&](QDialog &d) {
            ASSERT_EQ(rows(d), items::count);
            EXPECT_TRUE(child<QWidget>(d, "pnlMultiplasSelecao")->isVisible());
            EXPECT_EQ(grid(d)->model()->headerData(0, Qt::Horizontal).toString(), QString());
            for (const Act &step : c.steps)
                step(d);
        });
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, c.expected);
    }
}

// Without selection mode the answer is the code in the current row: one Down moves from row 0 to
// row 1, hence 2.
TEST_P(ReportLookup, ValueOfTheCurrentRowWithoutSelectionMode)
{
    const auto result = open(plainSql, false, [](QDialog &d) {
        EXPECT_FALSE(child<QWidget>(d, "pnlMultiplasSelecao")->isVisible());
        EXPECT_FALSE(child<QWidget>(d, "pnlAtivo")->isVisible());
        press(grid(d), Qt::Key_Down);
        press(grid(d), Qt::Key_Return);
    });
    EXPECT_EQ(result, QStringList{u"2"_s});
    EXPECT_EQ(open(plainSql, false, [](QDialog &d) {
                  searchFor(d, u"zzz"_s);
                  press(grid(d), Qt::Key_Return);
              }),
              QStringList{QString()})
        << "an empty grid gives one empty string";
    // A value is put in first, because a field that was already empty could not show that
    // cancelling resets it.
    dialog->parametrosPesquisa.nomeCampoAtivo = u"X"_s;
    EXPECT_EQ(open(plainSql, false, [](QDialog &d) { press(grid(d), Qt::Key_Escape); }),
              std::nullopt);
    EXPECT_EQ(dialog->parametrosPesquisa.nomeCampoAtivo, QString()) << "reset on cancel";
}

TEST_P(ReportLookup, ActiveFilter)
{
    for (const QString &sql : {activeSql, u"SELECT * FROM norda.itens_ativos_e_inativos"_s}) {
        SCOPED_TRACE(sql.toStdString());
        const auto result = open(sql, false, [&](QDialog &d) {
            auto *active = child<QCheckBox>(d, "chkAtivos");
            auto *inactive = child<QCheckBox>(d, "chkInativos");
            EXPECT_TRUE(child<QWidget>(d, "pnlAtivo")->isVisible());
            EXPECT_EQ(child<QComboBox>(d, "ComboBox1")->count(), 2) << "the flag is not searchable";
            EXPECT_TRUE(grid(d)->isColumnHidden(2));
            EXPECT_EQ(rows(d), items::active);
            QTest::mouseClick(inactive, Qt::LeftButton);
            EXPECT_EQ(rows(d), items::count);
            EXPECT_TRUE(grid(d)->isColumnHidden(2)) << "after a search";
            QTest::mouseClick(active, Qt::LeftButton);
            EXPECT_EQ(rows(d), items::count - items::active);
            // Clearing the last ticked box would leave no state to search for. The dialog answers
            // with a message and keeps the rows it had, so Return below still picks the first
            // inactive row.
            const QString message =
                answeringMessageBox([&] { QTest::mouseClick(inactive, Qt::LeftButton); });
            EXPECT_EQ(message, u"Informe uma das situações, \"Ativo\" ou \"Inativo\" !"_s);
            EXPECT_EQ(rows(d), items::count - items::active) << "no query run";
            press(grid(d), Qt::Key_Return);
        });
        EXPECT_EQ(result, QStringList{QString::number(items::alcatraFrango)});
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    }
    // The boxes are set back on every show.
    open(activeSql, false, [](QDialog &d) {
        EXPECT_TRUE(child<QCheckBox>(d, "chkAtivos")->isChecked());
        EXPECT_FALSE(child<QCheckBox>(d, "chkInativos")->isChecked());
        EXPECT_EQ(rows(d), items::active);
    });
}

TEST_P(ReportLookup, PaintsSelectedAndInactiveRows)
{
    open(activeSql, false, [](QDialog &d) {
        QTest::mouseClick(child<QCheckBox>(d, "chkInativos"), Qt::LeftButton);
        QTableView *g = grid(d);
        const QImage image = g->viewport()->grab().toImage();
        // Counts the pixels of the name cell that satisfy predicate. The cell rectangle and the
        // grabbed image share the viewport's origin, so cell coordinates index the image directly
        // as long as the device pixel ratio is 1.
        auto cellColors = [&](int row, auto &&predicate) {
            const QRect cell = g->visualRect(g->model()->index(row, 1));
            int count = 0;
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                for (int x = cell.left(); x <= cell.right(); ++x)
                    count += predicate(image.pixelColor(x, y)) ? 1 : 0;
            return count;
        };
        // Glyph edges blend with the background, so red text is matched by a range, while the
        // selection background and white are compared exactly. A background fills much of its
        // cell, hence the limit of 100 pixels against 5 for text.
        auto reddish = [](const QColor &c) { return c.red() > 150 && c.green() < 90 && c.blue() < 90; };
        auto darkBlue = [](const QColor &c) { return c == lookup::ActiveRowDelegate::selectedBackground; };
        auto white = [](const QColor &c) { return c == QColor(Qt::white); };
        const int inactiveRow = items::alcatraFrango - 1;
        const int activeRow = items::costelaOuro - 1;
        EXPECT_EQ(g->currentIndex().row(), 0);
        EXPECT_GT(cellColors(0, darkBlue), 100) << "selected row background";
        EXPECT_GT(cellColors(0, white), 5) << "selected row text";
        EXPECT_GT(cellColors(inactiveRow, reddish), 5) << "inactive row text";
        EXPECT_EQ(cellColors(activeRow, reddish), 0);
        EXPECT_EQ(cellColors(activeRow, darkBlue), 0);
    });
}

TEST_P(ReportLookup, MoreThanThreeColumnsFitTheirContent)
{
    struct Case {
        QString sql;
        bool selection;
        bool fitted;
    };
    // The name column stretches with up to three columns and is fitted to its content from four.
    // SEL is included in the count: selectionSql has three columns and stretches, while the last
    // case has SEL plus three others, which makes four.
    const Case cases[] = {
        {plainSql, false, false},
        {activeSql, false, false},   // the flag does not count
        {u"SELECT codigo AS \"Código\", nome AS \"Nome\", codigo * 2 AS \"Dobro\", "
         "nome AS \"Outro\" FROM norda.item_teste WHERE codigo < 100"_s,
         false, true},
        {selectionSql, true, false},
        {u"SELECT 0 AS SEL, codigo AS \"Código\", nome AS \"Nome\", codigo * 2 AS \"Dobro\" "
         "FROM norda.item_teste WHERE codigo < 100"_s,
         true, true},   // "SEL" counts
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        open(c.sql, c.selection, [&](QDialog &d) {
            QHeaderView *header = grid(d)->horizontalHeader();
            const int nameColumn = c.selection ? 2 : 1;
            EXPECT_EQ(header->sectionResizeMode(nameColumn),
                      c.fitted ? QHeaderView::Interactive : QHeaderView::Stretch);
            if (c.fitted) {
                const int longest =
                    grid(d)->fontMetrics().horizontalAdvance(u"Cupim; DROP TABLE norda__item_teste"_s);
                EXPECT_GE(header->sectionSize(nameColumn), longest);
            }
            if (c.selection) {
                EXPECT_EQ(header->sectionSize(0), 41);
            }
        });
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    }
}

// A statement that cannot run ends Open before the dialog appears, so the callback never sets
// shown. The caller gets the same missing value as after a cancel, the exception hook receives
// nothing, and the parameters are still reset.
TEST_P(ReportLookup, FailureInsideOpenShowsNothing)
{
    bool shown = false;
    const auto result = open(u"SELECT nada FROM norda.nao_existe"_s, false,
                             [&](QDialog &) { shown = true; });
    EXPECT_EQ(result, std::nullopt);
    EXPECT_FALSE(shown);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(dialog->parametrosPesquisa.Sql, QString());
}

NORDA_INSTANTIATE_ON_BOTH_BACKENDS(ReportLookup);

} // namespace
