/*
 * Exercises the exit handler of a line edit in a real, active window. When a key press moves the
 * focus, an exception from the handler goes to the application's exception hook and the move
 * stands. When leaveFocus moves it, the exception reaches the caller and the focus stays. The
 * fixture counts the hook's calls, which tells the two paths apart.
 */
#include "ui/application.h"
#include "ui/focusexit.h"

#include "qtapp.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class ExitEvent : public ::testing::Test, TestApplication {
protected:
    void SetUp() override
    {
        ensureTestApplication();
        ui::Application::instance().setExceptionHook(
            [this](QObject *, const std::exception &) { ++hookCalls; });
        auto *layout = new QVBoxLayout(&window);
        code = new QLineEdit(&window);
        other = new QLineEdit(&window);
        layout->addWidget(code);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        code->setFocus();
    }
    // The hook captures this, so it must not outlive the fixture object.
    void TearDown() override { ui::Application::instance().clearExceptionHook(); }

    QWidget window;
    QLineEdit *code = nullptr;
    QLineEdit *other = nullptr;
    int hookCalls = 0;
};

TEST_F(ExitEvent, RunsWhenTheFocusLeavesAndReportsFailuresToTheHook)
{
    int exits = 0;
    ui::setExitHandler(code, [&] {
        ++exits;
        throw std::runtime_error("invalid code");
    });
    QTest::keyClick(code, Qt::Key_Tab);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(hookCalls, 1);
    EXPECT_TRUE(other->hasFocus());
}

TEST_F(ExitEvent, LeaveFocusHandsTheFailureToItsCallerAndKeepsTheFocus)
{
    ui::setExitHandler(code, [] { throw std::runtime_error("invalid code"); });
    EXPECT_THROW(ui::leaveFocus(&window), std::runtime_error);
    EXPECT_EQ(hookCalls, 0);
    EXPECT_TRUE(code->hasFocus());

    // Setting a handler again replaces the throwing one, so now the focus can leave.
    ui::setExitHandler(code, [] {});
    EXPECT_NO_THROW(ui::leaveFocus(&window));
    EXPECT_FALSE(code->hasFocus());
    EXPECT_EQ(window.focusWidget(), &window);
}

} // namespace
