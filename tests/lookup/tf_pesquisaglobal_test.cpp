// The two earlier lookup dialogs against a real database.
#include "lookup/tf_pesquisaglobal.h"
#include "lookup/tf_pesquisaglobal2.h"
#include "lookupdatabase.h"
#include "modaldriver.h"
#include "qstringprinter.h"
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <db/query.h>
#include <gtest/gtest.h>
#include <ui/application.h>

using namespace Qt::StringLiterals;

namespace {

// Drives the two dialogs through whileModal and checks the search, the sort on a title click and
// the value handed back. TF_PesquisaGlobal2 takes its statement as an argument of Open and keeps
// sorting ascending. TF_PesquisaGlobal works on a query the caller prepares through Query() before
// Open, and a title click rewrites that query's text, so the tests read the statement as well as
// the rows. Exceptions that reach the application's hook are gathered in errors, which each test
// expects to be empty at its end.
QTableView *grid(QDialog &d)
{
    return child<QTableView>(d, "DBGrid1");
}

QStringList names(QDialog &d, int column)
{
    QAbstractItemModel *m = grid(d)->model();
    QStringList values;
    for (int r = 0; r < m->rowCount(); ++r)
        values << m->index(r, column).data().toString();
    return values;
}

// Mouse events of a header go to its viewport. The point lies 5 pixels inside the section, away
// from the border with the previous column, where a press could start a resize instead of a sort.
void clickTitle(QDialog &d, int column)
{
    QHeaderView *header = grid(d)->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 5, 5));
}

class EarlierLookups : public OnLookupDatabase {
protected:
    void SetUp() override
    {
        OnLookupDatabase::SetUp();
        if (IsSkipped())
            return;
        ui::Application::instance().setExceptionHook(
            [this](QObject *, const std::exception &e) { errors << ui::exceptionMessage(e); });
    }
    void TearDown() override { ui::Application::instance().clearExceptionHook(); }
    QStringList errors;
};

TEST_P(EarlierLookups, SecondGenerationSearchesWithoutTheShortcuts)
{
    TF_PesquisaGlobal2 dialog;
    const QString sql = u"SELECT ROWID, codigo AS \"Código\", nome AS \"Nome\"\n"
                        "  FROM norda.item_teste WHERE codigo < 100"_s;
    // The dialog preselects the name as the column to search, yet the value it returns is the code
    // of the chosen row.
    const QVariant result = whileModal(
        [&] { return dialog.Open(sql, 2, 3, 1, pgWordSearch); },
        [](QDialog &d) {
            auto *columns = child<QComboBox>(d, "ComboBox1");
            EXPECT_EQ(columns->count(), 3) << "ROWID is listed";
            EXPECT_EQ(columns->currentText(), u"Nome"_s);
            EXPECT_EQ(child<QComboBox>(d, "ComboBox2")->currentText(), u"Contendo"_s);
            EXPECT_FALSE(grid(d)->isColumnHidden(0)) << "ROWID is shown";
            EXPECT_TRUE(child<QLineEdit>(d, "Word_Search")->hasFocus());

            // Enter in a list of the panel searches; one row found leaves the dialog open.
            child<QLineEdit>(d, "Word_Search")->setText(u"d'ouro"_s);
            press(child<QComboBox>(d, "ComboBox2"), Qt::Key_Return);
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(names(d, 2), QStringList{u"Costela D'Ouro"_s});
            EXPECT_TRUE(grid(d)->hasFocus());

            // Title sort: ascending, also on the second click.
            child<QLineEdit>(d, "Word_Search")->setText(u"alcatra"_s);
            press(child<QLineEdit>(d, "Word_Search"), Qt::Key_F3);
            for (int click = 0; click < 2; ++click) {
                clickTitle(d, 2);
                // The order is by character code and not by alphabet: capital L sorts before small
                // l, so ALCATRA comes before Alcatra, and a capital A before a small a puts the
                // frango row last.
                EXPECT_EQ(names(d, 2), (QStringList{u"ALCATRA SUÍNA"_s, u"Alcatra Bovina"_s,
                                                    u"alcatra de frango"_s}));
            }
            press(grid(d), Qt::Key_Return);   // Enter in the grid confirms
        });
    EXPECT_EQ(result.toInt(), items::alcatraSuina);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_P(EarlierLookups, OldestDialogSortsAscendingDescendingAscending)
{
    TF_PesquisaGlobal dialog;
    // The caller's statement has to carry the :WordSearch placeholder itself. The dialog fills it
    // with the word in capitals between percent signs, so alcatra becomes %ALCATRA%, which is why
    // the name is compared through Upper. The caller binds :ativo, and that value must survive
    // each new search and sort; parameter names are found whatever their case.
    dialog.Query().setSql(u"SELECT codigo AS \"Código\", nome AS \"Nome\", ativo AS \"Ativo\"\n"
                          "  FROM norda.item_teste\n"
                          " WHERE codigo < 100 AND Upper(nome) LIKE :WordSearch AND ativo = :ativo"_s);
    dialog.Query().paramByName(u"ATIVO"_s).setAsInteger(1);
    // Fields count from 1 here and in GetResults: 2 is the name, 1 the code and 3 the flag. The
    // grid's columns count from 0, so the same name is column 1 there.
    dialog.ResultField = 2;
    dialog.WordSearch = true;

    const QStringList ascending{u"ALCATRA SUÍNA"_s, u"Alcatra Bovina"_s};
    const QStringList descending{u"Alcatra Bovina"_s, u"ALCATRA SUÍNA"_s};
    const QVariant result = whileModal([&] { return dialog.Open(); }, [&](QDialog &d) {
        auto *box = child<QLineEdit>(d, "Word_Search");
        EXPECT_EQ(box->text(), QString()) << "emptied on show";
        EXPECT_EQ(names(d, 1).size(), items::active) << "the empty word matches every name";
        box->setText(u"alcatra"_s);
        press(box, Qt::Key_Return);
        EXPECT_TRUE(grid(d)->hasFocus());
        EXPECT_EQ(names(d, 1).size(), 2) << "inactive 'alcatra de frango' left out";
        for (const QStringList &order : {ascending, descending, ascending}) {
            clickTitle(d, 1);
            EXPECT_EQ(names(d, 1), order) << dialog.Query().sqlText().toStdString();
        }
        EXPECT_EQ(dialog.Query().paramByName(u"WordSearch"_s).asString(), u"%ALCATRA%"_s);
        press(grid(d), Qt::Key_Return);
    });
    EXPECT_EQ(result.toString(), u"ALCATRA SUÍNA"_s);
    EXPECT_EQ(dialog.GetResults(1).toInt(), items::alcatraSuina);
    EXPECT_EQ(dialog.GetResults(3).toInt(), 1);

    // A cancelled lookup leaves the last chosen row in Results.
    const QVariant cancelled =
        whileModal([&] { return dialog.Open(); }, [](QDialog &d) { press(grid(d), Qt::Key_Escape); });
    EXPECT_TRUE(cancelled.isNull());
    EXPECT_EQ(dialog.GetResults(2).toString(), u"ALCATRA SUÍNA"_s);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_P(EarlierLookups, OldestDialogRewriteEdges)
{
    struct Case {
        const char *what;
        QString sql;
        QString message;         // expected message box text
        bool sortedByName;       // after the click
    };
    // In the first case the statement is already sorted by the clicked column, and the click
    // removes the clause instead of reversing it. In the second the alias Somewhere contains the
    // letters of where although the statement has no WHERE clause. In the third the ORDER BY
    // belongs to the subquery and a condition follows it; an error message is accepted there, but
    // losing the condition is not.
    const Case cases[] = {
        {"a sort clause that is exactly the column goes away",
         u"SELECT codigo AS \"Código\", nome AS \"Nome\" FROM norda.itens_ativos_e_inativos\n"
         "ORDER BY \"Nome\""_s,
         {}, false},
        {"a statement the rewrite breaks comes back",
         u"SELECT codigo AS \"Código\", nome AS \"Somewhere\" FROM norda.itens_ativos_e_inativos"_s,
         u"Erro no filtro!"_s, false},
        {"a condition after a sorted subquery is never dropped",
         u"SELECT * FROM (SELECT codigo AS \"Código\", nome AS \"Nome\" FROM norda.item_teste "
         "ORDER BY codigo) where \"Código\" < 100"_s,
         u"Erro no filtro!"_s, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new dialog for each case keeps a rewritten statement from reaching the next one.
        TF_PesquisaGlobal dialog;
        dialog.Query().setSql(c.sql);
        whileModal([&] { return dialog.Open(); }, [&](QDialog &d) {
            const QStringList before = names(d, 1);
            const QString message = answeringMessageBox([&] { clickTitle(d, 1); });
            EXPECT_EQ(message, c.message);
            QStringList sorted = names(d, 1);
            EXPECT_EQ(sorted.size(), before.size());
            if (!c.message.isEmpty()) {
                // After the message the query must hold the caller's statement again, apart from
                // white space at its ends.
                EXPECT_EQ(dialog.Query().sqlText().trimmed(), c.sql);
            }
            QStringList byName = sorted;
            // QString compares by character code here, which gives capitals before small letters,
            // as in the orders expected above.
            std::sort(byName.begin(), byName.end());
            EXPECT_EQ(sorted == byName, c.sortedByName);
            if (c.message.isEmpty()) {
                EXPECT_FALSE(dialog.Query().sqlText().contains(u"order by"_s, Qt::CaseInsensitive));
            }
        });
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

NORDA_INSTANTIATE_ON_BOTH_BACKENDS(EarlierLookups);

} // namespace
