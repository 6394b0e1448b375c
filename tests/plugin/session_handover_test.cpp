/*
 * Tests dbSync(), which hands the host's connection and settings to the library. The tests write
 * rows into the session table, call dbSync() and then look at the library's database parameters,
 * language and adopted handle. Rows whose name starts with the *BDE* marker are consumed by the
 * call; others stay. Further tests cover a failing read, a handle from another session and a
 * repeated call with a query still open.
 */
#include "plugin_fixture.h"
#include "session_handover.h"

#include <data/datamodule_library.h>
#include <db/session.h>
#include <ui/application.h>
#include <ui/languagedispatcher.h>

using namespace Qt::StringLiterals;

namespace {

class SessionHandover : public PluginFixture {
protected:
    db::Database &database() const { return *DataModule_Library->Database1; }
    int language() const { return DataModule_Library->siLangDispatcher_Main->activeLanguage(); }
};

TEST_F(SessionHandover, HostRowsBecomeTheParameterListAndOthersSurvive)
{
    // The rows are written out of order on purpose: n_value decides the order of the list, so
    // SERVER NAME with 1 comes before USER NAME with 2.
    writeSessionRow(u"*BDE*USER NAME"_s, u"DEMO"_s, 2);
    writeSessionRow(u"*BDE*SERVER NAME"_s, path(), 1);
    // The marker is removed wherever it occurs in the name, which leaves AB.
    writeSessionRow(u"*BDE*A*BDE*B"_s, u"x"_s, 3);
    // A line break in a value splits it into two list entries, "TWO=first" and "second".
    writeSessionRow(u"*BDE*TWO"_s, u"first\nsecond"_s, 4);
    exec(u"insert into norda.norda_session (name, c_value, n_value) values ('*BDE*NOTHING', null, 5)"_s);
    writeSessionRow(u"*BDE*LANGUAGE"_s, u"3"_s, 6);
    writeSessionRow(u"HOST SETTING"_s, u"kept"_s, 0);
    // The marker counts only at the start of a name, so this row and HOST SETTING are the two that
    // survive.
    writeSessionRow(u"X*BDE*"_s, u"kept"_s, 7);

    plugin::dbSync(host());

    EXPECT_EQ(database().params(),
              QStringList({u"SERVER NAME="_s + path(), u"USER NAME=DEMO"_s, u"AB=x"_s, u"TWO=first"_s,
                           u"second"_s, u"NOTHING="_s, u"LANGUAGE=3"_s}));
    EXPECT_EQ(language(), int(ui::LanguageDispatcher::English));
    EXPECT_TRUE(database().adopted());
    EXPECT_EQ(database().handle(), host());
    EXPECT_TRUE(ui::Application::instance().hasExceptionHook());
    EXPECT_EQ(count(u"select count(*) from norda.norda_session"_s), 2);
    EXPECT_EQ(count(u"select count(*) from norda.norda_session where name like '*BDE*%'"_s), 0);

    // Again without new rows: the list empties and the language is Portuguese.
    plugin::dbSync(host());
    EXPECT_TRUE(database().params().isEmpty());
    EXPECT_EQ(language(), int(ui::LanguageDispatcher::Portuguese));
    EXPECT_EQ(count(u"select count(*) from norda.norda_session"_s), 2);
}

TEST_F(SessionHandover, LanguageNumberFromTheHost)
{
    // Text that is not a whole number, such as x or 2.5, gives 1, while 7 passes through
    // unchanged.
    const std::pair<QString, int> cases[] = {
        {u"2"_s, 2}, {u"3"_s, 3}, {u"x"_s, 1}, {u""_s, 1}, {u"2.5"_s, 1}, {u"7"_s, 7},
    };
    for (const auto &[value, expected] : cases) {
        // Starting from Spanish, a result of 1 or 3 proves that the call set the language and did
        // not just leave it.
        DataModule_Library->siLangDispatcher_Main->setActiveLanguage(ui::LanguageDispatcher::Spanish);
        writeSessionRow(u"*BDE*LANGUAGE"_s, value, 1);
        plugin::dbSync(host());
        EXPECT_EQ(language(), expected) << value.toStdString();
    }
}

TEST_F(SessionHandover, FailingReadKeepsHookAndAdoptionButNotListOrLanguage)
{
    writeSessionRow(u"*BDE*LANGUAGE"_s, u"2"_s, 1);
    plugin::dbSync(host());
    const QStringList params = database().params();
    // The first call installed the hook as well; clearing it shows that the failing call installs
    // it again before it reads the rows.
    ui::Application::instance().clearExceptionHook();

    exec(u"drop table norda.norda_session"_s);
    EXPECT_THROW(plugin::dbSync(host()), db::Error);
    EXPECT_TRUE(ui::Application::instance().hasExceptionHook());
    EXPECT_TRUE(database().adopted());
    EXPECT_EQ(database().params(), params);
    EXPECT_EQ(language(), int(ui::LanguageDispatcher::Spanish));
}

TEST_F(SessionHandover, HandleOfAnotherSessionIsRefused)
{
    db::Session other;
    // The handle opens the same database file as the host, so it is the owning session that
    // decides the refusal, not the path.
    db::Connection *foreign = other.openConnection(u"sqlite"_s, path(), u"DEMO"_s);
    try {
        plugin::dbSync(foreign);
        ADD_FAILURE() << "adopted a foreign handle";
    } catch (const db::Error &error) {
        EXPECT_EQ(error.message(), u"Database handle owned by a different session"_s);
    }
    EXPECT_FALSE(database().adopted());
    other.closeConnection(foreign);
}

TEST_F(SessionHandover, SecondCallClosesTheLibrarysOpenQueries)
{
    plugin::dbSync(host());
    db::Query open;
    open.setSql(u"select codigo_empresa from norda_fis.empresa"_s);
    // The query is given no database of its own and runs on the library's, which is why the next
    // dbSync() closes it.
    open.open();
    ASSERT_TRUE(open.active());
    plugin::dbSync(host());
    EXPECT_FALSE(open.active());
}

} // namespace
