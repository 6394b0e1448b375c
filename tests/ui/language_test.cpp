/*
 * Checks that a LanguageComponent puts the texts of JSON tables on a window and its named
 * children, and renews them when the dispatcher's active language changes. A test writes its table
 * to a temporary file, builds a component over the fixture's window and reads the texts back. The
 * dispatcher is one instance for the whole process, so the fixture sets Portuguese both before and
 * after each test.
 */
#include "ui/languagecomponent.h"
#include "ui/languagedispatcher.h"

#include "qtapp.h"

#include <QAction>
#include <QTemporaryFile>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Closing the file flushes the text before a component reads it by path. The file lasts only as
// long as the caller's QTemporaryFile, which deletes it on destruction.
QString writeTable(QTemporaryFile &file, const char *json)
{
    EXPECT_TRUE(file.open());
    file.write(json);
    file.close();
    return file.fileName();
}

class Language : public ::testing::Test, TestApplication {
protected:
    void SetUp() override
    {
        ensureTestApplication();
        ui::LanguageDispatcher::instance().setActiveLanguage(ui::LanguageDispatcher::Portuguese);
        button = new QToolButton(&window);
        // Table entries find their control by object name, so this name and the action's must
        // match the object values in the tables.
        button->setObjectName(QStringLiteral("B_Sair"));
        action = new QAction(&window);
        action->setObjectName(QStringLiteral("Sair1"));
    }
    void TearDown() override
    {
        ui::LanguageDispatcher::instance().setActiveLanguage(ui::LanguageDispatcher::Portuguese);
    }

    QWidget window;
    QToolButton *button = nullptr;
    QAction *action = nullptr;
};

// One control may have several entries, as B_Sair has, and NoSuchControl matches nothing in the
// window: such an entry must be passed over without an error.
const char table[] = R"({ "texts": [
  { "object": "", "property": "windowTitle", "pt": "Relatorio", "es": "Reporte", "en": "Report" },
  { "object": "B_Sair", "property": "text", "pt": "&Sair", "es": "&Salir", "en": "E&xit" },
  { "object": "B_Sair", "property": "toolTip", "pt": "Fechar a janela", "es": "Cierre la ventana", "en": "Close the window" },
  { "object": "Sair1", "property": "text", "pt": "&Sair", "es": "&Salir", "en": "E&xit" },
  { "object": "NoSuchControl", "property": "text", "pt": "a", "es": "b", "en": "c" }
]})";

TEST_F(Language, SwitchingTheDispatcherRetitlesTheWindow)
{
    QTemporaryFile file;
    ui::LanguageComponent component(&window, writeTable(file, table));
    struct Case {
        int language;
        const char *title, *caption, *hint;
    };
    const Case cases[] = {
        {ui::LanguageDispatcher::Portuguese, "Relatorio", "&Sair", "Fechar a janela"},
        {ui::LanguageDispatcher::Spanish, "Reporte", "&Salir", "Cierre la ventana"},
        {ui::LanguageDispatcher::English, "Report", "E&xit", "Close the window"},
        // A number the library does not know is accepted and changes nothing.
        {7, "Report", "E&xit", "Close the window"},
        {ui::LanguageDispatcher::Portuguese, "Relatorio", "&Sair", "Fechar a janela"},
    };
    // The order of the cases matters: 7 follows English, so the English texts must still be there
    // although activeLanguage already reports 7.
    for (const Case &c : cases) {
        ui::LanguageDispatcher::instance().setActiveLanguage(c.language);
        EXPECT_EQ(ui::LanguageDispatcher::instance().activeLanguage(), c.language);
        EXPECT_EQ(window.windowTitle(), QString::fromUtf8(c.title)) << c.language;
        EXPECT_EQ(button->text(), QString::fromUtf8(c.caption)) << c.language;
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(c.hint)) << c.language;
        EXPECT_EQ(action->text(), QString::fromUtf8(c.caption)) << c.language;
    }
}

TEST_F(Language, ANewWindowStartsInTheActiveLanguageAndAddedTablesOverride)
{
    ui::LanguageDispatcher::instance().setActiveLanguage(ui::LanguageDispatcher::Spanish);
    QTemporaryFile base, derived;
    ui::LanguageComponent component(&window, writeTable(base, table));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Reporte"));
    // The second table has only the window title. It must take effect at once, without a language
    // switch, and leave the button with its text from the first table.
    component.addTable(writeTable(derived, R"({ "texts": [
      { "object": "", "property": "windowTitle", "pt": "VEN111", "es": "VEN111 es", "en": "VEN111 en" } ]})"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("VEN111 es"));
    EXPECT_EQ(button->text(), QStringLiteral("&Salir"));
}

TEST_F(Language, AMissingOrMalformedTableIsAnError)
{
    EXPECT_THROW(ui::LanguageComponent(&window, QStringLiteral("/nonexistent/table.json")),
                 std::runtime_error);
    QTemporaryFile file;
    EXPECT_THROW(ui::LanguageComponent(&window, writeTable(file, "{ \"texts\": 3 }")),
                 std::runtime_error);
}

} // namespace
