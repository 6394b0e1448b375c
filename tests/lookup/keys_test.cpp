// Keys every lookup dialog shares: the tool bar's buttons never take the
// focus, and the oldest dialog leaves Esc to its grid.
#include "lookup/tf_pesquisaglobal.h"
#include "lookup/tf_pesquisaglobal2.h"
#include "lookup/tf_pesquisaglobal5.h"
#include "lookup/tf_pesquisaglobal5report.h"
#include "lookupdatabase.h"
#include "modaldriver.h"
#include "qstringprinter.h"
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <db/query.h>
#include <gtest/gtest.h>
#include <ui/application.h>

using namespace Qt::StringLiterals;

namespace {

const QString itemSql = u"SELECT codigo AS \"Código\", nome AS \"Nome\" FROM norda.item_teste"_s;

// The controls that Shift+Tab visits from the search box, once round.
QStringList backtabChain(QDialog &d)
{
    QWidget *start = child<QLineEdit>(d, "Word_Search");
    press(start, Qt::Key_Backtab);
    QStringList visited;
    for (int step = 0; step < 20 && QApplication::focusWidget() != start; ++step) {
        QWidget *focused = QApplication::focusWidget();
        visited << (focused ? focused->objectName() : u"(none)"_s);
        if (!focused)
            break;
        QTest::keyClick(focused, Qt::Key_Backtab);
    }
    return visited;
}

class LookupKeys : public ::testing::Test {
protected:
    void SetUp() override { LookupDatabase::shared(); }
};

} // namespace

// Shift+Tab from the search box used to land on "&Cancela", where Enter then
// confirmed. No tool button of any lookup takes the focus.
TEST_F(LookupKeys, ToolButtonsNeverTakeTheFocus)
{
    std::vector<std::pair<const char *, QStringList>> chains;
    const auto record = [&chains](const char *name) {
        return [&chains, name](QDialog &d) {
            chains.emplace_back(name, backtabChain(d));
            for (QToolButton *button : d.findChildren<QToolButton *>())
                EXPECT_EQ(button->focusPolicy(), Qt::NoFocus) << name << " " << button->objectName().toStdString();
        };
    };
    TF_PesquisaGlobal5 fifth;
    whileModal([&] { return fifth.Open(itemSql, 1, 2, 3, pgWordSearch, QString()); }, record("5"));
    TF_PesquisaGlobal2 second;
    whileModal([&] { return second.Open(itemSql, 1, 2, 1, pgWordSearch); }, record("2"));
    TF_PesquisaGlobal oldest;
    oldest.Query().setSql(itemSql + u" WHERE upper(nome) LIKE :WordSearch"_s);
    oldest.WordSearch = true;
    whileModal([&] { return oldest.Open(); }, record("oldest"));
    TF_PesquisaGlobal5Report report;
    report.parametrosPesquisa.Sql = itemSql;
    whileModal([&] { return report.Open(); }, record("5Report"));

    ASSERT_EQ(chains.size(), 4u);
    for (const auto &[name, chain] : chains) {
        EXPECT_FALSE(chain.isEmpty()) << name;
        for (const QString &control : chain)
            EXPECT_FALSE(control.startsWith(u"B_"_s)) << name << ": " << chain.join(u", "_s).toStdString();
    }
}

// The oldest dialog: Esc in the search panel does nothing, Esc in the grid
// cancels; the keypad's Enter confirms in the grid as Return does.
TEST_F(LookupKeys, OldestDialogEscOnlyFromTheGridAndBothEnterKeys)
{
    TF_PesquisaGlobal dialog;
    dialog.Query().setSql(itemSql + u" WHERE upper(nome) LIKE :WordSearch"_s);
    dialog.WordSearch = true;
    bool openAfterEsc = false;
    const QVariant cancelled = whileModal([&] { return dialog.Open(); }, [&](QDialog &d) {
        press(child<QLineEdit>(d, "Word_Search"), Qt::Key_Escape);
        openAfterEsc = d.isVisible();
        press(child<QTableView>(d, "DBGrid1"), Qt::Key_Escape);
    });
    EXPECT_TRUE(openAfterEsc);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(cancelled.isNull());

    const QVariant chosen = whileModal([&] { return dialog.Open(); }, [&](QDialog &d) {
        QWidget *grid = child<QTableView>(d, "DBGrid1");
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Enter, Qt::KeypadModifier);
    });
    EXPECT_FALSE(chosen.isNull());
}
