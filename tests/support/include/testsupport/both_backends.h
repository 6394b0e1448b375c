#pragma once
// Parameterised suites that run once per backend, their tests named
// ".../sqlite" and ".../postgresql".
#include "testsupport/host_database.h"

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

inline std::string backendTestName(const ::testing::TestParamInfo<Backend> &info)
{
    return backendName(info.param);
}

} // namespace testsupport

#define NORDA_INSTANTIATE_ON_BOTH_BACKENDS(suite)                                                                     \
    INSTANTIATE_TEST_SUITE_P(BothBackends, suite,                                                                     \
                             ::testing::Values(testsupport::Backend::Sqlite, testsupport::Backend::Postgres),         \
                             testsupport::backendTestName)

// In SetUp() or a test: skips it on PostgreSQL when the run has no server
// (a test binary started by hand instead of through ctest).
#define NORDA_SKIP_WITHOUT_SERVER(backend)                                                                            \
    if ((backend) == testsupport::Backend::Postgres && testsupport::postgresServer().isEmpty())                       \
    GTEST_SKIP() << "no PostgreSQL server in this run (run the test through ctest)"
