#pragma once
#include <QApplication>

// The host's QApplication for tests that need one before the library runs.
inline void ensureTestApplication()
{
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "norda_ui_test";
        static char *argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
}

// Base of fixtures whose members are widgets: the application comes first.
struct TestApplication {
    TestApplication() { ensureTestApplication(); }
};
