/*
 * Tests that ui::guarded passes exceptions from a handler to the application's exception hook
 * together with the sender, and that silent aborts and clean handlers do not reach it.
 */
#include "ui/application.h"

#include "qtapp.h"

#include <QObject>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

struct Seen {
    int calls = 0;
    QObject *sender = nullptr;
    QString message;
};

class ApplicationHook : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureTestApplication();
        // The hook captures this fixture, so TearDown has to clear it before the fixture is
        // destroyed.
        ui::Application::instance().setExceptionHook(
            [this](QObject *sender, const std::exception &error) {
                ++seen.calls;
                seen.sender = sender;
                seen.message = ui::exceptionMessage(error);
            });
    }
    void TearDown() override { ui::Application::instance().clearExceptionHook(); }
    Seen seen;
    QObject button;
};

TEST_F(ApplicationHook, HandlerExceptionsReachTheHookWithTheirSender)
{
    ui::guarded(&button, [] { throw std::runtime_error("ORA-01476: divisor é zero"); });
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.sender, &button);
    EXPECT_EQ(seen.message, QStringLiteral("ORA-01476: divisor é zero"));

    // An int is no std::exception, yet the hook must still be called with a message.
    ui::guarded(&button, [] { throw 42; });
    EXPECT_EQ(seen.calls, 2);
    EXPECT_FALSE(seen.message.isEmpty());
}

TEST_F(ApplicationHook, NeverSeesTheSilentAbortNorACleanHandler)
{
    bool ran = false;
    ui::guarded(&button, [&] {
        ran = true;
        ui::abort();
    });
    ui::guarded(&button, [] {});
    // Shows that the handler really ran, so zero calls is not due to it being skipped.
    EXPECT_TRUE(ran);
    EXPECT_EQ(seen.calls, 0);
    EXPECT_TRUE(ui::Application::instance().hasExceptionHook());
}

} // namespace
