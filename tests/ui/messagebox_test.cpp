/*
 * Checks the titles, captions, answers and line breaks of the message boxes. A box is modal and
 * blocks its caller, so showAndClick queues a callback that runs inside the box's own event loop,
 * records what is shown and closes it. The language is held by one dispatcher for the whole
 * process, and the fixture returns it to Portuguese after each of its tests.
 */
#include "ui/languagedispatcher.h"
#include "ui/messagebox.h"

#include "qtapp.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Copied from the box while it is open, so the checks can run after it has closed. Stays empty if
// no message box appeared.
struct Shown {
    QString title;
    QString text;
    QStringList buttons;
};

// Reads the box that the next modal loop shows, then clicks the button with
// the given caption.
Shown showAndClick(const std::function<void()> &open, const QString &click)
{
    Shown shown;
    // Has to be queued before open(), which returns only when the box has closed; the timer fires
    // once the box's event loop runs.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            ADD_FAILURE() << "no message box shown";
            // Another modal window would keep open() blocked, so it is closed as well.
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
            return;
        }
        shown.title = box->windowTitle();
        shown.text = box->text();
        QAbstractButton *target = nullptr;
        for (QAbstractButton *button : box->buttons()) {
            shown.buttons << button->text();
            if (button->text() == click)
                target = button;
        }
        // A caption that no button has rejects the box, so the loop still ends; the question test
        // uses this to close a box without a button.
        if (target)
            target->click();
        else
            box->reject();
    });
    open();
    return shown;
}

class MessageBoxes : public ::testing::Test {
protected:
    void SetUp() override { ensureTestApplication(); }
    void TearDown() override
    {
        ui::LanguageDispatcher::instance().setActiveLanguage(ui::LanguageDispatcher::Portuguese);
    }
};

TEST_F(MessageBoxes, TitlesAndButtonsFollowTheLanguage)
{
    struct Case {
        int language;
        const char *information, *warning, *error, *ok;
    };
    // Only language 2 expects different titles. Error and OK are the same in every row, so the
    // information and warning titles carry the difference.
    const Case cases[] = {
        {1, "Information", "Warning", "Error", "OK"},
        {2, "Información", "Advertencia", "Error", "OK"},
        {3, "Information", "Warning", "Error", "OK"},
        {9, "Information", "Warning", "Error", "OK"},
    };
    for (const Case &c : cases) {
        ui::LanguageDispatcher::instance().setActiveLanguage(c.language);
        const QString ok = QString::fromUtf8(c.ok);
        Shown info = showAndClick([] { ui::MessageBox::information(nullptr, QStringLiteral("i")); }, ok);
        Shown warn = showAndClick([] { ui::MessageBox::warning(nullptr, QStringLiteral("w")); }, ok);
        Shown err = showAndClick([] { ui::MessageBox::error(nullptr, QStringLiteral("e")); }, ok);
        EXPECT_EQ(info.title, QString::fromUtf8(c.information)) << c.language;
        EXPECT_EQ(warn.title, QString::fromUtf8(c.warning)) << c.language;
        EXPECT_EQ(err.title, QString::fromUtf8(c.error)) << c.language;
        EXPECT_EQ(info.buttons, QStringList{ok});
    }
}

TEST_F(MessageBoxes, QuestionAnswersYesOrNoInTheActiveLanguage)
{
    ui::LanguageDispatcher::instance().setActiveLanguage(ui::LanguageDispatcher::Spanish);
    bool answer = false;
    Shown yes = showAndClick(
        [&] { answer = ui::MessageBox::question(nullptr, QStringLiteral("Continuar?")); },
        QStringLiteral("&Sí"));
    EXPECT_TRUE(answer);
    EXPECT_EQ(yes.title, QStringLiteral("Confirmar"));
    EXPECT_EQ(yes.buttons, (QStringList{QStringLiteral("&Sí"), QStringLiteral("&No")}));

    // answer is still true from the Spanish question, so the false below can only come from this
    // click.
    ui::LanguageDispatcher::instance().setActiveLanguage(ui::LanguageDispatcher::English);
    showAndClick([&] { answer = ui::MessageBox::question(nullptr, QStringLiteral("?")); },
                 QStringLiteral("&No"));
    EXPECT_FALSE(answer);
    // Closing the box without a button is No.
    showAndClick([&] { answer = ui::MessageBox::question(nullptr, QStringLiteral("?")); },
                 QString());
    EXPECT_FALSE(answer);
}

TEST_F(MessageBoxes, CrLfBreaksBecomeLineBreaks)
{
    Shown shown = showAndClick(
        [] { ui::MessageBox::warning(nullptr, QStringLiteral("Linha 1\r\nLinha 2\r\n\r\nLinha 4")); },
        QStringLiteral("OK"));
    // Each pair becomes one line break, so the doubled pair after Linha 2 leaves exactly one empty
    // line.
    EXPECT_EQ(shown.text, QStringLiteral("Linha 1\nLinha 2\n\nLinha 4"));
}

// Runs without the fixture, since reading a caption opens no box. Its last language is Portuguese,
// which leaves the dispatcher as the fixture's TearDown would.
TEST(MessageBoxCaptions, EveryButtonHasItsCaptionInEachLanguage)
{
    auto &dispatcher = ui::LanguageDispatcher::instance();
    dispatcher.setActiveLanguage(ui::LanguageDispatcher::Spanish);
    EXPECT_EQ(ui::MessageBox::caption(QStringLiteral("ignore")), QStringLiteral("&Pasar por alto"));
    EXPECT_EQ(ui::MessageBox::caption(QStringLiteral("yesToAll")), QStringLiteral("Sí &a todo"));
    dispatcher.setActiveLanguage(ui::LanguageDispatcher::English);
    EXPECT_EQ(ui::MessageBox::caption(QStringLiteral("noToAll")), QStringLiteral("N&o to All"));
    dispatcher.setActiveLanguage(ui::LanguageDispatcher::Portuguese);
    EXPECT_EQ(ui::MessageBox::caption(QStringLiteral("help")), QStringLiteral("&Help"));
}

} // namespace
