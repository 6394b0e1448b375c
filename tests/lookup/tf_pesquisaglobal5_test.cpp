// The lookup dialog against a real database, driven by keys and clicks.
#include "lookup/resultsetmodel.h"
#include "lookup/tf_pesquisaglobal5.h"
#include "lookupdatabase.h"
#include "modaldriver.h"
#include "qstringprinter.h"
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>
#include <db/query.h>
#include <gtest/gtest.h>
#include <optional>
#include <ui/application.h>

using namespace Qt::StringLiterals;

namespace {

const QString itemsSql = u"SELECT codigo AS \"Código\", nome AS \"Nome\"\n  FROM norda.item_teste"_s;

struct Search {
    QString word;
    QString comparison;
    const char *caseButton;   // RadioMaiuscula, RadioMinuscula, RadioIdentico
};

// Types the search into the panel as a user does and presses Enter in the box.
void typeSearch(QDialog &dialog, const Search &s, const QString &column = u"Nome"_s)
{
    child<QComboBox>(dialog, "ComboBox1")->setCurrentText(column);
    child<QComboBox>(dialog, "ComboBox2")->setCurrentText(s.comparison);
    QTest::mouseClick(child<QRadioButton>(dialog, s.caseButton), Qt::LeftButton);
    auto *box = child<QLineEdit>(dialog, "Word_Search");
    box->setFocus();
    // The dialog keeps the word of an earlier lookup, so the box is emptied before typing.
    box->clear();
    QTest::keyClicks(box, s.word);
    // A search that finds a single row closes the dialog during this call, so callers check
    // isVisible() before they use the grid.
    QTest::keyClick(box, Qt::Key_Return);
}

QTableView *grid(QDialog &dialog)
{
    return child<QTableView>(dialog, "DBGrid1");
}

// Reads the display text of the rows fetched so far, which for a large result is only part of
// them.
QStringList column(QDialog &dialog, int c)
{
    QAbstractItemModel *m = grid(dialog)->model();
    QStringList values;
    for (int r = 0; r < m->rowCount(); ++r)
        values << m->index(r, c).data().toString();
    return values;
}

// Gives each test a new dialog on the parameter's backend and collects in errors the text of
// exceptions that reach the application's hook. A test may open the same dialog several times, so
// the word and case button of one lookup are still there in the next.
class LookupDialog : public OnLookupDatabase {
protected:
    void SetUp() override
    {
        OnLookupDatabase::SetUp();
        // A skip in the base class only ends that SetUp, so this one has to stop as well.
        if (IsSkipped())
            return;
        dialog = std::make_unique<TF_PesquisaGlobal5>();
        ui::Application::instance().setExceptionHook(
            [this](QObject *, const std::exception &e) { errors << ui::exceptionMessage(e); });
    }
    // The hook captures this fixture and must be gone before the fixture is destroyed.
    void TearDown() override { ui::Application::instance().clearExceptionHook(); }

    // Field numbers count from one: 1 is the column whose value is returned (Código) and 2 the one
    // preselected for searching (Nome).
    QVariant open(const std::function<void(QDialog &)> &act, pgStyle style = pgWordSearch,
                  const QString &sql = itemsSql, const QString &orderField = {})
    {
        return whileModal([&] { return dialog->Open(sql, 1, 2, 3, style, orderField); }, act);
    }

    std::unique_ptr<TF_PesquisaGlobal5> dialog;
    QStringList errors;
};

// Runs the cases through the same dialog. A search either confirms at once with its only row, or
// leaves the dialog open for Enter to confirm the grid's first row.
TEST_P(LookupDialog, SearchOutcomes)
{
    struct Case {
        Search search;
        std::optional<int> chosenAtOnce;   // the single-row shortcut's answer
        int rowsLeft = 0;                  // otherwise: rows shown (-1: many)
    };
    // "lote_7" matches codes 6 and 11, because _ also stands for the space in "Lote 7". "< B"
    // finds codes 1 and 2 only: upper-case A sorts before B, but the lower-case "alcatra de
    // frango" sorts after it.
    const Case cases[] = {
        // characters that must be taken literally
        {{u"d'ouro"_s, u"Contendo"_s, "RadioMaiuscula"}, items::costelaOuro},
        {{u"; drop table"_s, u"Contendo"_s, "RadioMaiuscula"}, items::cupimDrop},
        {{u"-- especial"_s, u"Finalizado"_s, "RadioMaiuscula"}, items::maminhaComment},
        {{u"/* marcado */"_s, u"Contendo"_s, "RadioIdentico"}, items::patinhoBlockComment},
        {{u":codigo"_s, u"Contendo"_s, "RadioIdentico"}, items::musculoColon},
        // typed wildcards stay wildcards: "50%" also finds "500", "_" any one character
        {{u"desconto 50%"_s, u"Contendo"_s, "RadioMaiuscula"}, std::nullopt, 2},
        {{u"lote_7"_s, u"Iniciado"_s, "RadioMaiuscula"}, std::nullopt, 2},
        {{u"Lote_7 Fraldinha"_s, u"="_s, "RadioIdentico"}, items::loteUnderscore},
        // case buttons
        {{u"alcatra"_s, u"Contendo"_s, "RadioMaiuscula"}, std::nullopt, 3},
        {{u"ALCATRA"_s, u"Iniciado"_s, "RadioMinuscula"}, std::nullopt, 3},
        {{u"alcatra"_s, u"Contendo"_s, "RadioIdentico"}, items::alcatraFrango},
        // the database's string order; nothing; everything
        {{u"B"_s, u"<"_s, "RadioIdentico"}, std::nullopt, 2},
        {{u"zzz"_s, u"Contendo"_s, "RadioMaiuscula"}, std::nullopt, 0},
        {{QString(), u"Contendo"_s, "RadioMaiuscula"}, std::nullopt, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.search.word.toStdString() + " " + c.search.comparison.toStdString());
        // Filled inside the modal loop and compared after Open returns; with no rows it stays
        // null, which is then also the expected result.
        QVariant firstRow;
        const QVariant result = open([&](QDialog &d) {
            typeSearch(d, c.search);
            if (c.chosenAtOnce) {
                EXPECT_FALSE(d.isVisible()) << "one row confirms at once";
                return;
            }
            // A failed ASSERT leaves only this lambda; whileModal then cancels the dialog if it is
            // still open, and the loop goes on to the next case.
            ASSERT_TRUE(d.isVisible());
            const int rows = grid(d)->model()->rowCount();
            // The empty word matches all 3012 rows, but rowCount() covers only those fetched, so
            // just a lower bound is checked.
            if (c.rowsLeft < 0)
                EXPECT_GE(rows, 20);
            else
                EXPECT_EQ(rows, c.rowsLeft);
            EXPECT_TRUE(grid(d)->hasFocus());
            if (rows > 0) {
                EXPECT_EQ(grid(d)->currentIndex().row(), 0);
                firstRow = grid(d)->model()->index(0, 0).data(Qt::EditRole);
            }
            press(grid(d), Qt::Key_Return);   // Enter in the grid confirms
            EXPECT_FALSE(d.isVisible());
        });
        if (c.chosenAtOnce)
            EXPECT_EQ(result.toInt(), *c.chosenAtOnce);
        else
            EXPECT_EQ(result, firstRow);   // null for an empty grid
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    }
    // The statement-like words left the table alone.
    db::Query check;
    check.setSql(u"select count(*) from norda.item_teste"_s);
    check.open();
    // 12 named rows and 3000 extra ones make 3012, so the count also shows that the table was not
    // emptied.
    EXPECT_GT(check.field(0).asInteger(), items::count);
}

// Created as the library creates it (under its hidden application window), the
// dialog opens in the middle of the screen; a search keeps the columns as wide
// as they were and the grid filled to its right edge.
TEST_P(LookupDialog, OpensCentredAndASearchKeepsTheColumns)
{
    dialog = std::make_unique<TF_PesquisaGlobal5>(ui::Application::instance().mainWindow());
    open([](QDialog &d) {
        // The two offsets are added without their signs: 2 pixels across and 2 down give 4, the
        // most allowed.
        const QPoint offCentre = d.frameGeometry().center() - d.screen()->availableGeometry().center();
        EXPECT_LE(offCentre.manhattanLength(), 4) << offCentre.x() << ", " << offCentre.y();
        QHeaderView *header = grid(d)->horizontalHeader();
        const int last = grid(d)->model()->columnCount() - 1;
        // Right edge of the last column in viewport coordinates: a column that starts at 100 and
        // is 300 wide ends at 400, which must equal the viewport's width.
        const auto filled = [&] { return header->sectionViewportPosition(last) + header->sectionSize(last); };
        EXPECT_EQ(filled(), grid(d)->viewport()->width());
        QList<int> widths;
        for (int c = 0; c < last; ++c)
            widths << header->sectionSize(c);

        typeSearch(d, {u"alcatra"_s, u"Contendo"_s, "RadioMaiuscula"});
        ASSERT_EQ(grid(d)->model()->rowCount(), 3);
        for (int c = 0; c < last; ++c)
            EXPECT_GE(header->sectionSize(c), widths[c]) << c;
        EXPECT_EQ(filled(), grid(d)->viewport()->width());
    });
}

TEST_P(LookupDialog, KeysAndButtons)
{
    struct Case {
        const char *what;
        std::function<void(QDialog &)> act;
        bool accepted;
    };
    const Case cases[] = {
        {"Esc in the grid cancels", [](QDialog &d) { press(grid(d), Qt::Key_Escape); }, false},
        {"Enter in a list confirms",
         [](QDialog &d) {
             child<QComboBox>(d, "ComboBox2")->setFocus();
             QTest::keyClick(child<QComboBox>(d, "ComboBox2"), Qt::Key_Return);
         },
         true},
        {"double click confirms",
         [](QDialog &d) {
             QTableView *g = grid(d);
             // visualRect() is in viewport coordinates, so the mouse events go to the viewport and
             // not to the grid. Row 1 exists only if the result has at least two rows.
             const QRect cell = g->visualRect(g->model()->index(1, 1));
             QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
             QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell.center());
         },
         true},
        {"OK button", [](QDialog &d) { QTest::mouseClick(child<QWidget>(d, "B_OK"), Qt::LeftButton); },
         true},
        {"Cancela button",
         [](QDialog &d) { QTest::mouseClick(child<QWidget>(d, "B_Cancela"), Qt::LeftButton); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QVariant result = open(c.act);
        EXPECT_EQ(result.isNull(), !c.accepted);
    }

    // F3 anywhere searches; Enter in the search box searches even when the box is empty.
    open([](QDialog &d) {
        auto *box = child<QLineEdit>(d, "Word_Search");
        box->setText(u"costela"_s);
        EXPECT_TRUE(child<QWidget>(d, "B_Localiza")->isEnabled());
        grid(d)->setFocus();
        // No search options are set here, so the dialog's own defaults must ignore case for
        // "costela" to find "Costela D'Ouro" alone.
        press(grid(d), Qt::Key_F3);
        EXPECT_FALSE(d.isVisible()) << "F3 found the single row";
    });
    open([](QDialog &d) {
        auto *box = child<QLineEdit>(d, "Word_Search");
        box->clear();
        EXPECT_FALSE(child<QWidget>(d, "B_Localiza")->isEnabled());
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_TRUE(d.isVisible());
        EXPECT_GE(grid(d)->model()->rowCount(), 20);
    });
}

TEST_P(LookupDialog, SearchAndSortStayTogether)
{
    open([](QDialog &d) {
        typeSearch(d, {u"a"_s, u"Iniciado"_s, "RadioMaiuscula"});
        ASSERT_EQ(column(d, 1),
                  (QStringList{u"Alcatra Bovina"_s, u"ALCATRA SUÍNA"_s, u"alcatra de frango"_s}));
        QHeaderView *header = grid(d)->horizontalHeader();
        // Names sort by character code: "L" comes before "l", so "ALCATRA" precedes "Alcatra", and
        // the lower-case "a" comes last.
        const QStringList ascending{u"ALCATRA SUÍNA"_s, u"Alcatra Bovina"_s, u"alcatra de frango"_s};
        for (int click = 0; click < 2; ++click) {   // ascending, also on the second click
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(1) + 5, 5));
            EXPECT_EQ(column(d, 1), ascending) << "click " << click;
        }
        // A new search keeps the sort.
        typeSearch(d, {u"o"_s, u"Contendo"_s, "RadioIdentico"});
        // Ten of the twelve named rows hold a lower-case "o". "ALCATRA SUÍNA" does not, so finding
        // it here would mean that the rows of the first search were still shown.
        const QStringList found = column(d, 1);
        QStringList sorted = found;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(found, sorted);
        EXPECT_GT(found.size(), 5);
        EXPECT_FALSE(found.contains(u"ALCATRA SUÍNA"_s));
    });
}

TEST_P(LookupDialog, OrderFieldSortsWhenOpening)
{
    QStringList first;
    // The order field has spaces around it and must still match the column title. The condition
    // leaves the twelve named rows, of which "alcatra de frango" sorts last, so "Costela D'Ouro"
    // is third.
    open([&](QDialog &d) { first = column(d, 1).mid(0, 3); }, pgWordSearch,
         itemsSql + u"\n WHERE codigo < 100"_s, u"  Nome "_s);
    EXPECT_EQ(first, (QStringList{u"ALCATRA SUÍNA"_s, u"Alcatra Bovina"_s, u"Costela D'Ouro"_s}));
}

TEST_P(LookupDialog, RowIdHiddenButCounted)
{
    const QString sql = u"SELECT ROWID, codigo AS \"Código\", nome AS \"Nome\"\n"
                        "  FROM norda.item_teste WHERE codigo < 100"_s;
    // Calls whileModal directly because open() fixes the fields at 1 and 2, and ROWID in front
    // moves both up by one.
    const QVariant result = whileModal(
        [&] { return dialog->Open(sql, 2, 3, 3, pgWordSearch, QString()); },
        [](QDialog &d) {
            auto *columns = child<QComboBox>(d, "ComboBox1");
            EXPECT_EQ(columns->count(), 2);
            EXPECT_EQ(columns->currentText(), u"Nome"_s);   // field 3 counts the ROWID
            EXPECT_TRUE(grid(d)->isColumnHidden(0));
            typeSearch(d, {u"alcatra"_s, u"Contendo"_s, "RadioMaiuscula"});
            EXPECT_TRUE(grid(d)->isColumnHidden(0)) << "after a search";
            QHeaderView *header = grid(d)->horizontalHeader();
            // Hidden columns keep their index, so Nome is section 2 here.
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(2) + 5, 5));
            EXPECT_TRUE(grid(d)->isColumnHidden(0)) << "after a sort";
            EXPECT_EQ(column(d, 2).first(), u"ALCATRA SUÍNA"_s);
            press(grid(d), Qt::Key_Return);
        });
    EXPECT_EQ(result.toInt(), items::alcatraSuina);   // field 2 counts the ROWID too
}

TEST_P(LookupDialog, SingleStyleBrowsesOnly)
{
    const QVariant result = open(
        [](QDialog &d) {
            EXPECT_TRUE(child<QWidget>(d, "Panel1")->isHidden());
            EXPECT_TRUE(child<QWidget>(d, "B_Localiza")->isHidden());
            EXPECT_TRUE(grid(d)->hasFocus());
            const QStringList before = column(d, 1);
            press(grid(d), Qt::Key_F3);   // no search in this style
            EXPECT_EQ(column(d, 1), before);
            // The grid starts on its first row; one step down in code order reaches code 2.
            press(grid(d), Qt::Key_Down);
            press(grid(d), Qt::Key_Return);
        },
        pgSingle, itemsSql + u" WHERE codigo < 100 ORDER BY codigo"_s);
    EXPECT_EQ(result.toInt(), items::alcatraSuina);
}

TEST_P(LookupDialog, PreviousWordIsSelectedAtTheNextLookup)
{
    // No search is run here and whileModal cancels the dialog, so the word and case button must be
    // kept even from a cancelled lookup.
    open([](QDialog &d) {
        child<QLineEdit>(d, "Word_Search")->setText(u"picanha"_s);
        QTest::mouseClick(child<QRadioButton>(d, "RadioIdentico"), Qt::LeftButton);
    });
    open([](QDialog &d) {
        auto *box = child<QLineEdit>(d, "Word_Search");
        EXPECT_TRUE(box->hasFocus());
        EXPECT_EQ(box->selectedText(), u"picanha"_s);
        EXPECT_TRUE(child<QRadioButton>(d, "RadioIdentico")->isChecked());
        EXPECT_TRUE(child<QWidget>(d, "B_Localiza")->isEnabled());
        EXPECT_EQ(child<QComboBox>(d, "ComboBox2")->currentText(), u"Contendo"_s);
    });
}

TEST_P(LookupDialog, FailedSearchLeavesTheDialogOpen)
{
    open(
        [&](QDialog &d) {
            database().hideItems(true);
            typeSearch(d, {u"alcatra"_s, u"Contendo"_s, "RadioMaiuscula"});
            // Brought back before any check, because the database is shared and a failed ASSERT
            // would leave the table hidden for later tests.
            database().hideItems(false);
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(grid(d)->model()->rowCount(), 0);
            EXPECT_EQ(QApplication::overrideCursor(), nullptr);
            // Open is still running its modal loop, so the exception ends in the hook and not at
            // Open's caller; one failed search gives one entry.
            ASSERT_EQ(errors.size(), 1);
            EXPECT_TRUE(errors.first().startsWith(u"ORA-00942"_s))
                << errors.first().toStdString();
            // The user searches again and it works.
            typeSearch(d, {u"alcatra"_s, u"Contendo"_s, "RadioMaiuscula"});
            EXPECT_EQ(grid(d)->model()->rowCount(), 3);
        },
        pgWordSearch, itemsSql + u" WHERE codigo < 100"_s);
}

TEST_P(LookupDialog, FailedFirstOpeningPropagates)
{
    // Called without whileModal, since the exception must come before the modal loop starts;
    // nothing here would close a dialog that did open.
    EXPECT_THROW(dialog->Open(u"SELECT nada FROM norda.nao_existe"_s, 1, 1, 3, pgWordSearch, {}),
                 std::exception);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_P(LookupDialog, LargeResultsFetchAsTheGridScrolls)
{
    open([](QDialog &d) {
        QAbstractItemModel *m = grid(d)->model();
        const int firstBatch = m->rowCount();
        EXPECT_GT(firstBatch, 0);
        EXPECT_LT(firstBatch, items::count + 3000);
        // Reaching the end of the scroll bar makes the view ask its model for more rows;
        // processEvents() lets pending view work finish before the count.
        grid(d)->scrollToBottom();
        QCoreApplication::processEvents();
        EXPECT_GT(m->rowCount(), firstBatch);
    });
}

// Each test above runs once per backend; where there is no server, SetUp skips the PostgreSQL run.
NORDA_INSTANTIATE_ON_BOTH_BACKENDS(LookupDialog);

} // namespace
