// ven111-services as a user runs it.
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Exit code and standard output of one run; the error output is not kept.
struct InspectorRun {
    int exitCode;
    QString out;
};

InspectorRun inspector(const QStringList &args)
{
    QProcess process;
    process.start(qEnvironmentVariable("NORDA_BUILD_DIR") + u"/bin/ven111-services"_s, args);
    // This is false when the program did not start or is still running after a minute. Both give
    // -1, which none of the expected codes matches.
    if (!process.waitForFinished(60000))
        return {-1, {}};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput())};
}

TEST(Inspector, CountsPerModule)
{
    const InspectorRun run = inspector({QStringLiteral("--counts")});
    ASSERT_EQ(run.exitCode, 0);
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    // The header and three module rows are read by index below.
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith(u"Module"_s)) << lines[0].toStdString();
    // simplified() reduces the padding between columns to single spaces, so the column widths may
    // change freely.
    EXPECT_EQ(lines[1].simplified(), u"WSIntegracaoRavex 35 16 6 0 0"_s);
    EXPECT_EQ(lines[2].simplified(), u"WSIntegracaoSafeTrace 0 0 0 0 0"_s);
    EXPECT_EQ(lines[3].simplified(), u"WS_CEP 1 1 0 0 0"_s);
}

TEST(Inspector, InterfaceAndTypeLookups)
{
    InspectorRun run = inspector({QStringLiteral("--interface"), QStringLiteral("SiviraFullWebServiceHttpGet")});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.contains(u"{B967EE7D-5068-8102-A688-E873E4CF59D9}"_s));
    EXPECT_TRUE(run.out.contains(u"Default SOAP action: \"\""_s));
    EXPECT_TRUE(run.out.contains(u"Style: RPC"_s));
    EXPECT_TRUE(run.out.contains(u"  GravarLog(Login: string, Senha: string, Texto: string, Arquivo: string)\n"_s));

    // The setting replaces the namespace for this run, and the type is then looked up under urn:r.
    // The XML name StatusVeiculo leads to the class StatusVeiculo2.
    run = inspector({QStringLiteral("--set"), QStringLiteral("ravex/namespace=urn:r"), QStringLiteral("--type"),
                     QStringLiteral("urn:r"), QStringLiteral("StatusVeiculo")});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.startsWith(u"{urn:r}StatusVeiculo: StatusVeiculo2 of module WSIntegracaoRavex\n"_s)) << run.out.toStdString();

    // A name that is not found gives 1, while an unknown option gives 2.
    EXPECT_EQ(inspector({QStringLiteral("--interface"), QStringLiteral("INada")}).exitCode, 1);
    EXPECT_EQ(inspector({QStringLiteral("--type"), QStringLiteral("urn:x"), QStringLiteral("Y")}).exitCode, 1);
    EXPECT_EQ(inspector({QStringLiteral("--bogus")}).exitCode, 2);
}

} // namespace
