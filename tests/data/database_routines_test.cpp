/*
 * Tests the routines that ask the database for its clock, the current company, a company's name
 * and its logo. SetEmpresa changes the company that EmpresaPadrao and LogotipoEmpresa then use. To
 * make statements fail, tests detach the adopted handle and point Database1 at a path that can't
 * be opened; DataServidor, EmpresaPadrao and NomeDaEmpresa then throw db::Error, whereas
 * LogotipoEmpresa gives a null image.
 */
#include "data_fixture.h"

#include <data/database_routines.h>
#include <data/datamodule_library.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using DatabaseRoutines = DataFixture;

TEST_F(DatabaseRoutines, ServerClockAndCurrentCompany)
{
    const QDateTime server = DataServidor();
    // The tolerance covers the dropped milliseconds and the time between the two clock readings.
    EXPECT_LE(qAbs(server.secsTo(QDateTime::currentDateTime())), 5);
    EXPECT_EQ(server.time().msec(), 0);   // a database DATE has whole seconds

    // Two companies in turn, so that a fixed answer can't pass both rounds.
    for (const double company : {2.0, 1.0}) {
        module->SetEmpresa(company);
        const QVariant current = EmpresaPadrao();
        EXPECT_EQ(current.metaType(), QMetaType::fromType<qint32>());
        EXPECT_EQ(current.toInt(), int(company));
    }
}

TEST_F(DatabaseRoutines, CompanyNameCapitalisesOnlyAToZ)
{
    exec(u"insert into norda_fis.empresa (codigo_empresa, razao_social) values (900, 'ação comercial ltda')"_s);
    // Zero and negative codes mean all companies, and an unknown code gives an empty name. Only a
    // to z change case: in 'ação' the ç and ã stay, which gives 'AçãO'.
    const std::pair<double, QString> cases[] = {
        {0, u"<Todas>"_s},
        {-3, u"<Todas>"_s},
        {900, u"AçãO COMERCIAL LTDA"_s},
        {999999, u""_s},
    };
    for (const auto &[code, name] : cases)
        EXPECT_EQ(NomeDaEmpresa(code), name) << code;
    EXPECT_FALSE(NomeDaEmpresa(1).isEmpty());
}

TEST_F(DatabaseRoutines, NoCompanyNameQueryForAllCompanies)
{
    // "<Todas>" must not need the database at all.
    module->Database1->detachHandle();
    EXPECT_EQ(NomeDaEmpresa(0), u"<Todas>"_s);
}

TEST_F(DatabaseRoutines, LogoIsTheCurrentCompanysBitmapOrNothing)
{
    module->SetEmpresa(1);
    const QImage logo = LogotipoEmpresa();
    ASSERT_FALSE(logo.isNull());
    EXPECT_GT(logo.width(), 0);

    module->SetEmpresa(2);   // no logo
    EXPECT_TRUE(LogotipoEmpresa().isNull());

    exec(u"update norda_fis.empresa set logotipo = X'89504E470D0A1A0A0000' where codigo_empresa = 2"_s);
    EXPECT_TRUE(LogotipoEmpresa().isNull());   // not a bitmap

    module->SetEmpresa(424242);   // no such company
    EXPECT_TRUE(LogotipoEmpresa().isNull());

    module->Database1->detachHandle();   // the statement itself fails
    module->Database1->setParams({u"SERVER NAME=/nonexistent/dir/x.db"_s});
    EXPECT_TRUE(LogotipoEmpresa().isNull());
}

TEST_F(DatabaseRoutines, ErrorsReachTheCaller)
{
    // Detached first, so that the next statement makes Database1 open a connection from its
    // parameters.
    module->Database1->detachHandle();
    module->Database1->setParams({u"SERVER NAME=/nonexistent/dir/x.db"_s});
    EXPECT_THROW(DataServidor(), db::Error);
    EXPECT_THROW(EmpresaPadrao(), db::Error);
    EXPECT_THROW(NomeDaEmpresa(1), db::Error);
}

} // namespace
