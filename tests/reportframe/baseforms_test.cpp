/*
 * Drives the two form bases TF_Single_Form5 and TF_Print_Form5 with simulated mouse and keyboard
 * input and checks the outcome: which handler ran, where the focus went, which texts and geometry
 * a window has. Tests that send input first show their window and wait until it is active, because
 * focus and key delivery depend on that. Exceptions that escape a handler land in the
 * application's exception hook, which the fixture redirects into a string list for comparison.
 * Behaviour common to both bases is tested by looping over a table of window factories.
 */
#include "reportframe/tf_print_form5.h"
#include "reportframe/tf_single_form5.h"
#include "reportframe/tnumedit.h"
#include "ui/application.h"
#include "ui/beep.h"
#include "ui/focusexit.h"
#include "ui/languagedispatcher.h"

#include "qtapp.h"

#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace {

// The fields a derived window puts on the client area.
struct Fields {
    QLineEdit *code;
    TNumEdit *agent;
    QLineEdit *name;
    QPlainTextEdit *notes;
    QTableView *grid;
    QStandardItemModel *model;
};

// Creates the controls as children of the client area, which owns them, so the returned pointers
// are good only while the window lives. Qt's default tab order is the order of creation; the Enter
// test depends on it when it expects the focus to go from code to agent to name.
Fields addFields(QWidget *clientArea)
{
    auto *layout = new QVBoxLayout(clientArea);
    Fields f;
    f.code = new QLineEdit(clientArea);
    f.agent = new TNumEdit(clientArea);
    f.name = new QLineEdit(clientArea);
    f.notes = new QPlainTextEdit(clientArea);
    f.grid = new QTableView(clientArea);
    // Two rows by three columns, so the last column index is 2. The grid is the model's parent and
    // deletes it.
    f.model = new QStandardItemModel(2, 3, f.grid);
    f.grid->setModel(f.model);
    for (QWidget *w : std::initializer_list<QWidget *>{f.code, f.agent, f.name, f.notes, f.grid})
        layout->addWidget(w);
    return f;
}

// A fatal assertion returns only from the function it stands in. If the window never becomes
// active, the failure is recorded here and the calling test carries on, so its focus checks may
// then fail as well.
void showActive(QWidget *window)
{
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

class FormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureFormTestApplication();
        // The hook captures this fixture while the application object is shared between tests, so
        // TearDown has to clear it before the fixture is destroyed.
        ui::Application::instance().setExceptionHook([this](QObject *, const std::exception &e) {
            hooked << ui::exceptionMessage(e);
        });
    }
    void TearDown() override { ui::Application::instance().clearExceptionHook(); }
    QStringList hooked;
};

// A report window as a derived window builds it.
class ReportWindow : public TF_Print_Form5 {
public:
    ReportWindow()
    {
        fields = addFields(clientArea());
        // Gives the five stacked controls more height than the 199 pixels of the bare report
        // window.
        setClientSize({481, 400});
    }
    Fields fields;
};

TEST_F(FormTest, OneHandlerForBothButtonsGetsTheClickedButton)
{
    ReportWindow window;
    showActive(&window);
    QList<QObject *> senders;
    // BotaoClicado reads true inside the handler and false again once the last handler has
    // returned, so it marks a running action.
    auto handler = [&](QObject *sender) {
        window.B_VisualizaClick(sender);
        EXPECT_TRUE(window.BotaoClicado());
        senders << sender;
    };
    window.bindVisualiza(handler);
    window.bindImprime(handler);
    QTest::mouseClick(window.B_Visualiza, Qt::LeftButton);
    QTest::mouseClick(window.B_Imprime, Qt::LeftButton);
    // The accelerator of the caption clicks the button.
    QTest::keyClick(&window, Qt::Key_V, Qt::AltModifier);
    // A mnemonic clicks after a short animation.
    EXPECT_TRUE(QTest::qWaitFor([&] { return senders.size() == 3; }, 1000));
    // Comparing the whole list checks the order as well as the number of calls: two mouse clicks,
    // then Alt+V.
    EXPECT_EQ(senders, (QList<QObject *>{window.B_Visualiza, window.B_Imprime, window.B_Visualiza}));
    EXPECT_FALSE(window.BotaoClicado());
}

TEST_F(FormTest, AClickWhileAnActionRunsIsRefusedAndOneAfterItRuns)
{
    ReportWindow window;
    showActive(&window);
    int visualiza = 0, imprime = 0;
    window.bindVisualiza([&](QObject *) {
        // Only the first run queues further clicks and waits. The later, legitimate click merely
        // raises the counter to 2.
        if (++visualiza == 1) {
            // The action pumps messages; clicks on either button arrive meanwhile.
            QTimer::singleShot(0, [&] { QTest::mouseClick(window.B_Imprime, Qt::LeftButton); });
            QTimer::singleShot(0, [&] { QTest::mouseClick(window.B_Visualiza, Qt::LeftButton); });
            // The zero timers fire in the event loop that this wait runs, so both clicks arrive
            // while the first action is still on the stack.
            QTest::qWait(20);
        }
    });
    window.bindImprime([&](QObject *) { ++imprime; });

    QTest::mouseClick(window.B_Visualiza, Qt::LeftButton);
    EXPECT_EQ(visualiza, 1);
    EXPECT_EQ(imprime, 0);
    EXPECT_TRUE(hooked.isEmpty()); // refused silently

    // The refused clicks were dropped, not queued: after one more click on each button the
    // counters stand at exactly 1 and 2.
    QTest::mouseClick(window.B_Imprime, Qt::LeftButton);
    QTest::mouseClick(window.B_Visualiza, Qt::LeftButton);
    EXPECT_EQ(imprime, 1);
    EXPECT_EQ(visualiza, 2);
}

TEST_F(FormTest, AFailingActionReachesTheHookAndReleasesTheGuard)
{
    ReportWindow window;
    showActive(&window);
    int runs = 0;
    window.bindImprime([&](QObject *) {
        ++runs;
        throw std::runtime_error("ORA-00942: table or view does not exist");
    });
    QTest::mouseClick(window.B_Imprime, Qt::LeftButton);
    EXPECT_FALSE(window.BotaoClicado());
    // This click proves the release. Were the guard still set after the exception, the click would
    // be refused and runs would stay at 1.
    QTest::mouseClick(window.B_Imprime, Qt::LeftButton);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(hooked.size(), 2);
}

TEST_F(FormTest, TheFocusedFieldsExitValidationRunsBeforeTheAction)
{
    ReportWindow window;
    showActive(&window);
    // The same three steps run for a plain line edit and for the numeric edit, which has focus
    // handling of its own.
    for (QWidget *field : {static_cast<QWidget *>(window.fields.code),
                           static_cast<QWidget *>(window.fields.agent)}) {
        SCOPED_TRACE(field->metaObject()->className());
        hooked.clear();
        int actions = 0;
        window.bindVisualiza([&](QObject *) { ++actions; });
        // The exit handler captures this by reference, so one handler gives three outcomes
        // depending on the text at the moment of the click: abort, an exception, or a normal exit.
        QString failure; // empty: the code is valid
        ui::setExitHandler(field, [&] {
            if (failure == u"abort")
                ui::abort(); // after its own message box
            if (!failure.isEmpty())
                throw std::runtime_error(failure.toStdString());
        });

        field->setFocus();
        failure = QStringLiteral("abort");
        QTest::mouseClick(window.B_Visualiza, Qt::LeftButton);
        EXPECT_EQ(actions, 0);
        EXPECT_TRUE(field->hasFocus());
        // ui::abort stops the action and keeps the focus just as an exception does, but nothing is
        // reported to the hook.
        EXPECT_TRUE(hooked.isEmpty());
        EXPECT_FALSE(window.BotaoClicado());

        failure = QStringLiteral("invalid code");
        // The field kept the focus after the aborted click, so this click makes it leave again and
        // the validation runs anew.
        QTest::mouseClick(window.B_Visualiza, Qt::LeftButton);
        EXPECT_EQ(actions, 0);
        EXPECT_EQ(hooked, QStringList{QStringLiteral("invalid code")});

        failure.clear();
        QTest::mouseClick(window.B_Visualiza, Qt::LeftButton);
        EXPECT_EQ(actions, 1);
        EXPECT_FALSE(field->hasFocus());
    }
}

// Enter behaves the same in both bases.
struct Base {
    // Labels failures in the trace; the Esc test also compares it to know which base it has.
    const char *name;
    // Hands over ownership of the window as a plain QWidget; the field pointers beside it live
    // only as long as that window.
    std::function<std::pair<std::unique_ptr<QWidget>, Fields>()> make;
};

const Base bases[] = {
    {"TF_Single_Form5",
     [] {
         auto window = std::make_unique<TF_Single_Form5>();
         Fields f = addFields(window->clientArea());
         window->setClientSize({400, 400});
         return std::pair<std::unique_ptr<QWidget>, Fields>(std::move(window), f);
     }},
    {"TF_Print_Form5",
     [] {
         auto window = std::make_unique<ReportWindow>();
         // Read before the window is moved into the pair, because the local pointer is empty
         // afterwards.
         Fields f = window->fields;
         return std::pair<std::unique_ptr<QWidget>, Fields>(std::move(window), f);
     }},
};

TEST_F(FormTest, EnterMovesOnBreaksLinesAndCyclesGridColumns)
{
    for (const Base &base : bases) {
        SCOPED_TRACE(base.name);
        auto [window, f] = base.make();
        showActive(window.get());

        f.code->setFocus();
        f.code->setText(QStringLiteral("12"));
        QTest::keyClick(f.code, Qt::Key_Return);
        EXPECT_TRUE(f.agent->hasFocus());
        EXPECT_EQ(f.code->text(), QStringLiteral("12"));
        const int beeps = ui::beepCount();
        QTest::keyClick(f.agent, Qt::Key_Enter);
        EXPECT_TRUE(f.name->hasFocus());
        EXPECT_EQ(ui::beepCount(), beeps); // the numeric edit never saw the key

        f.notes->setFocus();
        QTest::keyClicks(f.notes, QStringLiteral("a"));
        // In the multi-line edit Return must stay a line break and not move the focus, hence the
        // text "a\nb".
        QTest::keyClick(f.notes, Qt::Key_Return);
        QTest::keyClicks(f.notes, QStringLiteral("b"));
        EXPECT_EQ(f.notes->toPlainText(), QStringLiteral("a\nb"));
        EXPECT_TRUE(f.notes->hasFocus());

        f.grid->setFocus();
        // From row 1, column 1 the first Enter goes to column 2, the last one. The next wraps to
        // column 0 of the same row, neither changing rows nor leaving the grid.
        f.grid->setCurrentIndex(f.model->index(1, 1));
        QTest::keyClick(f.grid, Qt::Key_Enter);
        EXPECT_EQ(f.grid->currentIndex(), f.model->index(1, 2));
        QTest::keyClick(f.grid, Qt::Key_Return);
        EXPECT_EQ(f.grid->currentIndex(), f.model->index(1, 0));
        EXPECT_TRUE(f.grid->hasFocus());
    }
}

TEST_F(FormTest, EscClosesOrdinaryWindowsOnly)
{
    for (const Base &base : bases) {
        SCOPED_TRACE(base.name);
        const bool closes = QByteArray(base.name) == "TF_Single_Form5";
        for (int control = 0; control < 3; ++control) {
            // A new window for each control, since in the closing case the previous one is already
            // hidden. The line edit, the multi-line edit and the grid are tried because each
            // handles keys in its own way.
            auto [window, f] = base.make();
            showActive(window.get());
            QWidget *focused = control == 0 ? static_cast<QWidget *>(f.code)
                : control == 1              ? static_cast<QWidget *>(f.notes)
                                            : static_cast<QWidget *>(f.grid);
            focused->setFocus();
            QTest::keyClick(focused, Qt::Key_Escape);
            EXPECT_EQ(window->isVisible(), !closes) << control;
        }
    }
}

TEST_F(FormTest, ReportWindowLayoutAndLanguages)
{
    TF_Print_Form5 window;
    EXPECT_EQ(window.size(), QSize(481, 199));
    EXPECT_EQ(window.B_Imprime->geometry(), QRect(65, 0, 65, 26));
    EXPECT_EQ(window.B_Sair->geometry(), QRect(260, 0, 65, 26));
    EXPECT_EQ(window.Panel_ToolBar->height(), 37);
    // Shown before the visibility checks: a child of a hidden window reports itself invisible
    // whatever its own setting.
    showActive(&window);
    EXPECT_TRUE(window.B_Visualiza->isVisible());
    EXPECT_FALSE(window.B_Exportar->isVisible());
    EXPECT_FALSE(window.B_Envia->isVisible());

    struct Case {
        int language;
        const char *title, *visualiza, *imprimeHint, *sair, *sairHint;
    };
    // The dispatcher is shared, so the language set last stays in force for later tests. Ending
    // with 1 leaves Portuguese, the language of the texts OrdinaryWindowLayout compares.
    const Case cases[] = {
        {2, "Reporte", "&Ver", "Imprimir el informe", "&Salir", "Cierre la ventana"},
        {3, "Report", "&View", "Print the report", "E&xit", "Close the window"},
        {1, "Relatorio", "&Visualiza", "Imprimir o relatório", "&Sair", "Fechar a janela"},
    };
    for (const Case &c : cases) {
        ui::LanguageDispatcher::instance().setActiveLanguage(c.language);
        // The window was built before the switch, so its texts have to change in place.
        EXPECT_EQ(window.windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(window.B_Visualiza->text(), QString::fromUtf8(c.visualiza));
        EXPECT_EQ(window.B_Imprime->toolTip(), QString::fromUtf8(c.imprimeHint));
        EXPECT_EQ(window.B_Sair->text(), QString::fromUtf8(c.sair));
        EXPECT_EQ(window.B_Sair->toolTip(), QString::fromUtf8(c.sairHint));
    }

    EXPECT_TRUE(window.PrintDialog1()->testOption(QAbstractPrintDialog::PrintPageRange));
    EXPECT_EQ(window.PrintDialog1()->printer(), &window.printer());

    QTest::mouseClick(window.B_Sair, Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(FormTest, OrdinaryWindowLayout)
{
    TF_Global_Form5 plain;
    EXPECT_EQ(plain.windowTitle(), QStringLiteral("<Inserir um Título>"));
    EXPECT_EQ(plain.size(), QSize(398, 210));
    // Not shown here: geometry, tool tip and shortcut must be in place once the constructor has
    // run.
    TF_Single_Form5 window;
    EXPECT_EQ(window.B_Sair->geometry(), QRect(1, 0, 65, 26));
    EXPECT_EQ(window.B_Sair->toolTip(), QStringLiteral("Fechar a tela"));
    EXPECT_EQ(window.Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
    EXPECT_TRUE(window.PopupMenu3->actions().contains(window.Sair1));
}

} // namespace
