/*
 * Tests that LerParametrosSessao turns the *BDE* rows of the session table into parameter text and
 * deletes them, so that a second call returns nothing.
 */
#include "data_fixture.h"

#include <data/session_parameters.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using SessionParameters = DataFixture;

TEST_F(SessionParameters, ReadsPrefixedRowsInOrderAndDeletesOnlyThem)
{
    exec(u"insert into norda.norda_session (name, c_value, n_value) values "
         u"('*BDE*LANGUAGE', '3', 2), "
         u"('*BDE*SERVER NAME', 'orcl', 1), "
         u"('*BDE*A*BDE*B', 'ab', 3), "
         u"('*BDE*NULL VALUE', null, 4), "
         u"('*BDE*TWO LINES', 'first\nsecond', 5), "
         u"('*bde*LOWER', 'x', 6), "
         u"('HOST*BDE*', 'h', 0), "
         u"('OTHER', 'o', 7)"_s);

    // Ordered by n_value, not by insertion, so SERVER NAME with 1 comes first. Each *BDE* in a
    // name is dropped, which makes '*BDE*A*BDE*B' into AB, and a null value leaves nothing after
    // '='.
    EXPECT_EQ(LerParametrosSessao(),
              u"SERVER NAME=orcl\nLANGUAGE=3\nAB=ab\nNULL VALUE=\nTWO LINES=first\nsecond"_s);
    EXPECT_EQ(count(u"select count(*) from norda.norda_session where name like '*BDE*%'"_s), 0);
    EXPECT_EQ(count(u"select count(*) from norda.norda_session"_s), 3);   // *bde*, HOST*BDE*, OTHER

    EXPECT_EQ(LerParametrosSessao(), QString());   // consumed
}

} // namespace
