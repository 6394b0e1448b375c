/*
 * Tests the path from a language file to the texts on screen. Each test writes a file, or none,
 * into a temporary directory and builds a TDataModule_Library on it; the module's cxLocalizer is
 * filled during construction, and texts are then asked for by key, with a built-in text as
 * fallback. The file has to be written before the module is built, and the widgets need the
 * QApplication that SetUp provides.
 */
#include <data/datamodule_library.h>
#include <data/localizer.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QPushButton>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>
#include <ui/controltexts.h>
#include <ui/dateedit.h>
#include <ui/messagebox.h>

using namespace Qt::StringLiterals;

namespace {

// ASSERT_TRUE leaves only this function, so after a failed open the caller goes on with the
// failure recorded. QFile's destructor flushes and closes, so the content is complete when the
// module reads it.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

class LocalizerFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt allows one application object per process, so an existing one is kept. The static
        // argc and argv have to live as long as it does.
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "norda_data_test";
            static char *argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
        ASSERT_TRUE(dir.isValid());
    }
    QString iniPath() const { return dir.filePath(TDataModule_Library::localizerFileName()); }

    QTemporaryDir dir;
};

TEST_F(LocalizerFile, SecondLanguageOfTheFileIsActive)
{
    // Covers comment lines with ';' and '#', blank lines, spaces around '=' and a written \n that
    // becomes a line break. Both languages have date.today, so 'Hoje' proves that the second one
    // is used.
    writeFile(iniPath(), "; localiser texts\n"
                         "[English]\n"
                         "date.today=Today\n"
                         "\n"
                         "[Português]\n"
                         "date.today = Hoje\n"
                         "grid.noData=Sem dados\\npara exibir\n"
                         "# end\n");
    TDataModule_Library module(nullptr, dir.path());
    const data::Localizer &localizer = *module.cxLocalizer;
    EXPECT_TRUE(localizer.active());
    EXPECT_EQ(localizer.languages(), QStringList({u"English"_s, u"Português"_s}));
    EXPECT_EQ(localizer.languageIndex(), 1);
    EXPECT_EQ(localizer.text(u"date.today"_s, u"Today"_s), u"Hoje"_s);
    EXPECT_EQ(localizer.text(u"grid.noData"_s, u"-"_s), u"Sem dados\npara exibir"_s);
    EXPECT_EQ(localizer.text(u"grid.other"_s, u"built in"_s), u"built in"_s);
}

TEST_F(LocalizerFile, MissingFileLeavesBuiltInTextsSilently)
{
    TDataModule_Library module(nullptr, dir.path());
    EXPECT_FALSE(module.cxLocalizer->active());
    EXPECT_EQ(module.cxLocalizer->text(u"date.today"_s, u"Today"_s), u"Today"_s);
    EXPECT_NO_THROW(module.DataModuleCreate());
}

TEST_F(LocalizerFile, UnreadableFileIsReportedAndStartUpGoesOn)
{
    const std::pair<QByteArray, QString> cases[] = {
        {"date.today=Hoje\n[Português]\n", u"linha 1"_s},          // key before any language
        {"[English]\na=b\n[Português]\nno equals sign\n", u"linha 4"_s},
        {"[Português]\na=b\n", u"índice 1"_s},                      // only one language
    };
    for (const auto &[content, reason] : cases) {
        writeFile(iniPath(), content);
        QString shown;
        // The constructor blocks in a modal message box, so the closing has to be queued
        // beforehand; the timer fires once the box runs its event loop. Without a box, shown stays
        // empty and the check for the reason fails.
        QTimer::singleShot(0, [&shown] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                shown = box->text();
                box->close();
            }
        });
        TDataModule_Library module(nullptr, dir.path());
        EXPECT_FALSE(module.cxLocalizer->active()) << content.constData();
        EXPECT_TRUE(shown.contains(reason)) << shown.toStdString();
        // The constructor reports the error and carries on, whereas a direct call lets it out as
        // an exception.
        EXPECT_THROW(module.DataModuleCreate(), std::runtime_error);
    }
}

} // namespace

// The file's texts reach the controls: the date edit's calendar buttons and
// message, the message boxes' buttons; what it lacks keeps the built-in text,
// and without the module every text is built in again.
TEST_F(LocalizerFile, ControlsTakeTheirTextsFromTheFile)
{
    writeFile(iniPath(), "[English]\n"
                         "[Português]\n"
                         "date.today=Dia de hoje\n"
                         "date.invalid=Esta data não existe: %1\n"
                         "dialog.ok=Certo\n");
    {
        // The module lives only in this inner scope, so the checks after it see the built-in texts
        // again.
        TDataModule_Library module(nullptr, dir.path());
        ui::DateEdit edit;
        edit.showCalendar();
        EXPECT_EQ(edit.calendar()->parentWidget()->findChild<QPushButton *>(u"calendarToday"_s)->text(),
                  u"Dia de hoje"_s);
        // The file has no text for this button, nor for 'no' below, so both keep the built-in one.
        EXPECT_EQ(edit.calendar()->parentWidget()->findChild<QPushButton *>(u"calendarClear"_s)->text(),
                  u"Limpar"_s);
        EXPECT_EQ(ui::controlText(u"date.invalid"_s, u"-"_s).arg(u"31/02/2026"_s),
                  u"Esta data não existe: 31/02/2026"_s);
        EXPECT_EQ(ui::MessageBox::caption(u"ok"_s), u"Certo"_s);
        EXPECT_EQ(ui::MessageBox::caption(u"no"_s), u"&No"_s);
    }
    EXPECT_EQ(ui::MessageBox::caption(u"ok"_s), u"OK"_s);
    EXPECT_EQ(ui::controlText(u"date.today"_s, u"Hoje"_s), u"Hoje"_s);
}
