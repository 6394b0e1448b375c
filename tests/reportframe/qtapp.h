#pragma once
#include "ui/application.h"

#include <QApplication>
#include <QLocale>

// A QApplication for window tests, and the decimal comma and thousands point
// of the library's users.
inline void ensureFormTestApplication()
{
    ui::Application::instance().ensureGuiApplication();
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

// Base of fixtures whose members are widgets: the application comes first.
struct FormTestApplication {
    FormTestApplication() { ensureFormTestApplication(); }
};
