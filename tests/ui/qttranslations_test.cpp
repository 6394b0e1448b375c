// Qt's own dialogs speak the session's language when the library made the
// application: a process of its own, as the library's QApplication must be
// the first.
#include "ui/application.h"
#include "ui/languagedispatcher.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(QtTranslations, QtDialogsFollowTheSessionLanguage)
{
    ui::Application::instance().ensureGuiApplication();
    ASSERT_TRUE(ui::Application::instance().ownsGuiApplication());
    ui::LanguageDispatcher &languages = ui::LanguageDispatcher::instance();
    struct Case {
        int language;
        QString print, yes;
    };
    const Case cases[] = {
        {ui::LanguageDispatcher::Portuguese, u"Imprimir"_s, u"&Sim"_s},
        {ui::LanguageDispatcher::English, u"Print"_s, u"&Yes"_s},
        {ui::LanguageDispatcher::Spanish, u"Imprimir"_s, u"&Sí"_s},
        {ui::LanguageDispatcher::Portuguese, u"Imprimir"_s, u"&Sim"_s},
    };
    for (const Case &c : cases) {
        languages.setActiveLanguage(c.language);
        EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "Print").toStdString(), c.print.toStdString());
        // A standard button of Qt's message box, as Qt's dialogs name it.
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Yes);
        EXPECT_EQ(box.button(QMessageBox::Yes)->text().toStdString(), c.yes.toStdString()) << c.language;
    }
}
