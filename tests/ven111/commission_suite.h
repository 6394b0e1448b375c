#pragma once
// Suites that only read the hand-worked dataset (commission_fixture.h) share
// one database for all their tests, and run the batch tool on it for company
// 1 and March 2024 as user ANA.
#include "batch_tool.h"
#include "commission_fixture.h"

#include <gtest/gtest.h>

namespace ven111test {

class CommissionSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        database = new testsupport::HostDatabase(
            testsupport::HostDatabase::Options{.demoData = false, .user = QStringLiteral("ANA")});
        fillCommissions(*database);
    }
    static void TearDownTestSuite()
    {
        delete database;
        database = nullptr;
    }

    // The tool's arguments for the dataset in db (a copy of it, say).
    static QStringList reportArguments(const QString &db)
    {
        return {QStringLiteral("--db"), db, QStringLiteral("--user"), QStringLiteral("ana"),
                QStringLiteral("--empresa"), QStringLiteral("1"), QStringLiteral("--de"), QStringLiteral("01/03/2024"),
                QStringLiteral("--ate"), QStringLiteral("31/03/2024")};
    }
    static ToolRun run(const QStringList &extra) { return runBatchTool(reportArguments(database->path()) + extra); }

    static inline testsupport::HostDatabase *database = nullptr;
};

} // namespace ven111test
