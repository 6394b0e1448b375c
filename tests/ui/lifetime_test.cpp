/*
 * Checks who owns the QApplication around ensureGuiApplication and shutdown: one made by the
 * library is destroyed again, one made by the host survives. The first test needs a process
 * without an application, so nothing that runs before it may leave one behind.
 */
#include "ui/application.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

// The plug-in is loaded twice in one process: each time it creates the
// QApplication it needs and removes only that.
TEST(ApplicationLifetime, CreatesAndRemovesItsOwnApplicationTwice)
{
    auto &app = ui::Application::instance();
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(QCoreApplication::instance(), nullptr);
        app.ensureGuiApplication();
        ASSERT_NE(qobject_cast<QApplication *>(QCoreApplication::instance()), nullptr);
        QWidget *main = app.mainWindow();
        ASSERT_NE(main, nullptr);
        EXPECT_FALSE(main->isVisible());
        app.shutdown();
        EXPECT_EQ(QCoreApplication::instance(), nullptr);
    }
}

TEST(ApplicationLifetime, LeavesTheHostsApplicationAlone)
{
    int argc = 1;
    char name[] = "host";
    char *argv[] = {name, nullptr};
    {
        QApplication host(argc, argv);
        auto &app = ui::Application::instance();
        app.ensureGuiApplication();
        // The QPointer turns null when the window is deleted, so it shows that shutdown destroys
        // the main window even though the application stays.
        QPointer<QWidget> main = app.mainWindow();
        app.shutdown();
        EXPECT_EQ(QCoreApplication::instance(), &host);
        EXPECT_TRUE(main.isNull());
    }
}
