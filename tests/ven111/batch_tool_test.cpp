// The batch tool's command line: refused arguments give the window's messages
// (or a clear one of its own) and a non-zero exit, before any output is written.
#include "batch_tool.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Each case runs the tool as its own process and looks for the message as a part of the error
// text. Exit code 2 goes with command lines that are incomplete or cannot be read; 1 goes with a
// missing start date, a reversed period or a database that is not there.
TEST(BatchToolArguments, RefusedWithAClearMessage)
{
    // Nothing creates this file. Only the last case, whose arguments are all in order, gets as far
    // as reporting it, so the other messages show that arguments are checked first.
    const QString db = ven111test::scratchPath(u"missing.db"_s);
    const QStringList base = {u"--db"_s, db, u"--user"_s, u"demo"_s, u"--empresa"_s, u"1"_s};
    const QStringList period = {u"--de"_s, u"01/03/2024"_s, u"--ate"_s, u"31/03/2024"_s};
    const QStringList pdf = {u"--pdf"_s, ven111test::scratchPath(u"out.pdf"_s)};
    struct Case {
        QStringList arguments;
        int exitCode;
        QString message;
    };
    const Case cases[] = {
        {{}, 2, u"Falta --db"_s},
        {QStringList{u"--db"_s, db, u"--empresa"_s, u"1"_s} + period + pdf, 2, u"Falta --user"_s},
        {QStringList{u"--db"_s, db, u"--user"_s, u"demo"_s} + period + pdf, 2, u"Falta --empresa"_s},
        {base + QStringList{u"--ate"_s, u"31/03/2024"_s} + pdf, 1, u"Informe a Data do Faturamento!"_s},
        {base + QStringList{u"--de"_s, u"01/04/2024"_s, u"--ate"_s, u"31/03/2024"_s} + pdf, 1,
         u"Data Inicial do Faturamento não pode ser maior que a final!"_s},
        {base + QStringList{u"--de"_s, u"31/02/2024"_s, u"--ate"_s, u"31/03/2024"_s} + pdf, 2,
         u"Data inválida em --de: \"31/02/2024\""_s},
        {base + period + pdf + QStringList{u"--agente"_s, u"x1"_s}, 2, u"Código inválido em --agente"_s},
        {base + period, 2, u"Nada a gerar"_s},
        {base + period + pdf + QStringList{u"--cor"_s, u"azul"_s}, 2, u"cor"_s},
        {base + period + pdf, 1, u"Banco de dados não encontrado"_s},
    };
    for (const Case &c : cases) {
        const ven111test::ToolRun run = ven111test::runBatchTool(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments.join(u' ').toStdString();
        EXPECT_TRUE(run.errorText.contains(c.message))
            << c.arguments.join(u' ').toStdString() << "\n" << run.errorText.toStdString();
    }
    // The cases that ask for a PDF share this path, so one check after the loop covers them.
    EXPECT_FALSE(QFile::exists(pdf.last()));
}
