/*
 * Tests how the module's Database1 gets its connection and what runs at that moment. With an
 * adopted handle it uses the host's session as it stands; after detachHandle the next statement
 * makes it connect by itself from its parameters and fire afterConnect. The tests of that path
 * therefore detach first, then set parameters or callback, and only then call a data routine to
 * bring the connection about.
 */
#include "data_fixture.h"

#include <data/database_routines.h>
#include <data/datamodule_library.h>

#include <db/database.h>
#include <db/query.h>
#include <ui/languagedispatcher.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using DataModule = DataFixture;

TEST_F(DataModule, AliasFindsTheOneConnectionWhateverTheCase)
{
    EXPECT_EQ(db::Database::findByAlias(u"Data_Base"_s), module->Database1);
    EXPECT_EQ(db::Database::findByAlias(u"data_base"_s), module->Database1);
    // The query is bound by name only, in yet another case, and has to reach the same database.
    db::Query q;
    q.setDatabaseName(u"DATA_BASE"_s);
    q.setSql(u"select 1 X from dual"_s);
    q.open();
    EXPECT_EQ(q.fieldByName(u"X"_s).asInteger(), 1);
}

TEST(DataModuleDesign, ParameterListAndLanguageBeforeTheHostSpeaks)
{
    // Another language is set first, so that the Portuguese found below comes from building the
    // module and not from an earlier state.
    ui::LanguageDispatcher::instance().setActiveLanguage(ui::LanguageDispatcher::English);
    TDataModule_Library module(nullptr, u"/nonexistent"_s);
    const QStringList params = module.Database1->params();
    ASSERT_EQ(params.size(), 21);
    EXPECT_EQ(params.first(), u"SERVER NAME=NORDA"_s);
    EXPECT_TRUE(params.contains(u"SQLPASSTHRU MODE=SHARED AUTOCOMMIT"_s));
    EXPECT_TRUE(params.contains(u"SCHEMA CACHE DIR="_s));
    EXPECT_EQ(params.last(), u"DEFAULT COMPANY=1"_s);
    // Building the module must not open a connection by itself.
    EXPECT_FALSE(module.Database1->connected());
    EXPECT_EQ(module.siLangDispatcher_Main->activeLanguage(), int(ui::LanguageDispatcher::Portuguese));
}

// The library connecting by itself: role, session settings and company run
// once per connection; adopting the host's handle runs none of them.
TEST_F(DataModule, ConnectTimeStatementsRunOncePerOwnConnection)
{
    struct Case {
        QStringList extra;
        int company;
    };
    // A missing entry, an empty value and the non-numeric 'dois' all fall back to company 1.
    const Case cases[] = {
        {{}, 1},
        {{u"DEFAULT COMPANY=2"_s}, 2},
        {{u"DEFAULT COMPANY=dois"_s}, 1},
        {{u"DEFAULT COMPANY="_s}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.extra.join(u' ').toStdString());
        db::Database &database = *module->Database1;
        database.detachHandle();
        database.setParams(QStringList{u"SERVER NAME="_s + path(), u"USER NAME=DEMO"_s} + c.extra);
        int runs = 0;
        // Counts, then passes on to the module's own handler, without which the connect-time
        // statements would not run.
        database.afterConnect = [&runs, this](db::Database &sender) {
            ++runs;
            module->Database1AfterConnect(sender);
        };
        // The first routine opens the connection and the second reuses it, so the count stays at
        // 1.
        EXPECT_EQ(EmpresaPadrao().toInt(), c.company);
        EXPECT_EQ(NomeDaEmpresa(c.company).isEmpty(), false);
        EXPECT_EQ(runs, 1);
        EXPECT_TRUE(database.connected());
        EXPECT_FALSE(database.adopted());
        // Closed so that the next round connects anew with its own parameters.
        database.close();
    }
}

TEST_F(DataModule, AdoptingTheHostsHandleRunsNoConnectTimeStatement)
{
    db::Database &database = *module->Database1;
    database.detachHandle();
    int runs = 0;
    database.afterConnect = [&runs](db::Database &) { ++runs; };
    // Company 2 on purpose: connect-time statements would choose 1 by default, and with 1 here the
    // difference would not show.
    exec(u"BEGIN NORDA.PKG_NORDA.SET_EMPRESA(2); END;"_s);   // the host's own choice
    database.adoptHandle(host());
    EXPECT_EQ(EmpresaPadrao().toInt(), 2);
    EXPECT_EQ(runs, 0);
}

TEST_F(DataModule, FailingConnectTimeStatementEndsTheConnect)
{
    db::Database &database = *module->Database1;
    database.detachHandle();
    database.setParams({u"SERVER NAME="_s + path(), u"USER NAME=DEMO"_s});
    // A role password setting that could change the statement never reaches it.
    const QByteArray saved = qgetenv("NORDA_ROLE_PASSWORD");
    qputenv("NORDA_ROLE_PASSWORD", "X IDENTIFIED BY Y; DROP TABLE T");
    try {
        EmpresaPadrao();
        ADD_FAILURE() << "connected with an unsafe role password";
    } catch (const std::runtime_error &error) {
        EXPECT_EQ(QString::fromUtf8(error.what()).indexOf(u"DROP"_s), -1) << error.what();
    }
    // A failure in the connect-time handler must not leave a half set up connection open for later
    // statements.
    EXPECT_FALSE(database.connected());
    qputenv("NORDA_ROLE_PASSWORD", saved);
}

} // namespace
