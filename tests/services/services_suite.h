#pragma once
#include <registration.h>

#include <QCoreApplication>
#include <gtest/gtest.h>

// A suite that calls the registered services under gtest's own main: the
// program's application object (event loops, sockets, timers) and the service
// modules, made once for the whole program.
class ServicesSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "services_test";
            static char *argv[] = {name, nullptr};
            static QCoreApplication app(argc, argv);
        }
        services::registerModules();
    }
};
