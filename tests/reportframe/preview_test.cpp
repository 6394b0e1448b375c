/*
 * Runs TF_Preview modally on a real report of 100 numbered rows and checks paging, zoom, scrolling
 * and shortcuts while it is open. Since Execute blocks until the preview closes, the checks run
 * from a timer inside its event loop, which waits for the report, calls the test's lambda and then
 * closes the window. The fixture writes the layout to a temporary file, feeds the report from
 * memory and counts generations. Errors raised while keys are handled arrive in the list hooked.
 */
#include "reportframe/tf_preview.h"
#include "reportframe/tf_print_form5.h"
#include "report/memorypipeline.h"
#include "report/report.h"
#include "report/viewer.h"
#include "ui/application.h"

#include "qtapp.h"

#include <QComboBox>
#include <QFileInfo>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// A plain list of numbered lines, several A4 pages long.
const char layout[] = R"({
  "documentName": "Linhas",
  "allowPrintToFile": true,
  "pageOfPages": "Página %1 de %2",
  "page": { "paper": "A4", "orientation": "portrait" },
  "report": {
    "name": "linhas",
    "pipeline": "Linhas",
    "bands": [
      { "type": "detail", "height": 10, "elements": [
        { "type": "field", "field": "N", "left": 0, "top": 0, "width": 40, "height": 5 } ] }
    ]
  }
})";

class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureFormTestApplication();
        ui::Application::instance().setExceptionHook(
            [this](QObject *, const std::exception &e) { hooked << ui::exceptionMessage(e); });
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its layout file.
        ASSERT_TRUE(dir.isValid());
        QFile file(dir.filePath(QStringLiteral("linhas.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(layout);
        // Closing flushes the text to disk, which has to happen before loadLayout opens the file
        // by name.
        file.close();
        lines.setFieldNames({QStringLiteral("N")});
        // The rows must fill at least four pages, which the navigation test asserts before it goes
        // to pages 3 and 4.
        for (int n = 1; n <= 100; ++n)
            lines.appendRow({n});
        rep.loadLayout(file.fileName());
        // The name has to match the "pipeline" entry of the layout.
        rep.setPipeline(QStringLiteral("Linhas"), &lines);
        rep.setDeviceType(QStringLiteral("Screen"));
        QObject::connect(&rep, &report::Report::pageGenerated, [this](int page) {
            // Counting page 1 alone gives one per generation, however many pages the report has.
            if (page == 1)
                ++generations;
        });
    }
    void TearDown() override { ui::Application::instance().clearExceptionHook(); }

    // Shows the preview modally and acts on it once its report is there.
    void execute(TF_Preview &preview, const std::function<void()> &act)
    {
        // Shows that the checks really ran. If the modal call returned before the timer fired,
        // they would otherwise be skipped unnoticed.
        bool acted = false;
        // Queued before Execute, because nothing after that call runs until the preview has
        // closed.
        QTimer::singleShot(0, [&] {
            EXPECT_TRUE(QTest::qWaitFor([&] { return preview.Executed(); }, 5000));
            // Comes before the checks, since they take pageCount as the number of the last page.
            preview.ppViewer1->finishGeneration();
            act();
            acted = true;
            // The lambda may have closed the preview itself, as the Esc check does. If it is still
            // open it must be closed here, or Execute would not return.
            if (preview.isVisible())
                preview.close();
        });
        preview.Execute(rep);
        EXPECT_TRUE(acted);
    }

    // Sends the key to whichever widget has the focus at that moment, so a shortcut that moves the
    // focus also changes where the next key goes.
    void key(TF_Preview &preview, Qt::Key k, Qt::KeyboardModifiers mods = {})
    {
        QTest::keyClick(preview.focusWidget(), k, mods);
    }

    QTemporaryDir dir;
    // Declared before rep and so destroyed after it, because the report has been given this
    // object's address.
    report::MemoryPipeline lines;
    report::Report rep;
    int generations = 0;
    QStringList hooked;
};

TEST_F(PreviewTest, GeneratesOncePerShowingAndZoomReturnsToThePageField)
{
    TF_Preview preview;
    execute(preview, [&] {
        EXPECT_EQ(generations, 1);
        EXPECT_TRUE(preview.NumEdit1->hasFocus());
        EXPECT_EQ(preview.AdrockComboBox1->currentText(), QStringLiteral("Largura da Página"));
        EXPECT_EQ(preview.ppViewer1->zoomMode(), report::Viewer::ZoomMode::PageWidth);

        // Choosing from the list puts the focus back in the page field.
        preview.AdrockComboBox1->setFocus(Qt::TabFocusReason);
        preview.AdrockComboBox1->setCurrentIndex(1);
        EXPECT_EQ(preview.ppViewer1->zoomMode(), report::Viewer::ZoomMode::WholePage);
        EXPECT_TRUE(preview.NumEdit1->hasFocus());
        EXPECT_EQ(generations, 1);

        // "Tamanho Normal" and "100%" give the same view.
        preview.AdrockComboBox1->setCurrentText(QStringLiteral("Tamanho Normal"));
        // The scroll range follows from the scaled page height, so an equal maximum under both
        // entries shows that the scale is the same although the zoom mode differs.
        const int normal = preview.ppViewer1->verticalScrollBar()->maximum();
        EXPECT_EQ(preview.ppViewer1->zoomPercentage(), 100);
        preview.AdrockComboBox1->setCurrentText(QStringLiteral("100%"));
        EXPECT_EQ(preview.ppViewer1->zoomMode(), report::Viewer::ZoomMode::Percentage);
        EXPECT_EQ(preview.ppViewer1->zoomPercentage(), 100);
        EXPECT_EQ(preview.ppViewer1->verticalScrollBar()->maximum(), normal);
        EXPECT_EQ(generations, 1);
    });
    EXPECT_FALSE(preview.isVisible());

    // A new showing generates again, once.
    execute(preview, [&] {
        // The same preview object is shown again: the count goes from 1 to 2, and the zoom list,
        // left at "100%", is back at its first entry.
        EXPECT_EQ(generations, 2);
        EXPECT_EQ(preview.AdrockComboBox1->currentIndex(), 0);
    });
}

TEST_F(PreviewTest, KeyboardNavigationInThePageField)
{
    TF_Preview preview;
    execute(preview, [&] {
        report::Viewer *viewer = preview.ppViewer1;
        QScrollBar *v = viewer->verticalScrollBar();
        preview.AdrockComboBox1->setCurrentText(QStringLiteral("100%"));
        const int last = viewer->pageCount();
        ASSERT_GE(last, 4);
        // Without a scroll range the top and the bottom of a page would be the same position, and
        // the checks on End and Page Up would prove nothing.
        ASSERT_GT(v->maximum(), 0);

        key(preview, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(viewer->absolutePageNo(), last);
        EXPECT_EQ(preview.NumEdit1->GetValue(), last);
        key(preview, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(viewer->absolutePageNo(), 1);

        // Ctrl+Shift+End only scrolls; End alone scrolls to the bottom.
        key(preview, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(viewer->absolutePageNo(), 1);
        EXPECT_EQ(v->value(), v->maximum());
        key(preview, Qt::Key_Home);
        EXPECT_EQ(v->value(), 0);
        key(preview, Qt::Key_End);
        EXPECT_EQ(v->value(), v->maximum());

        // Page Down at the bottom of page 1 shows the top of page 2 ...
        key(preview, Qt::Key_PageDown);
        EXPECT_EQ(viewer->absolutePageNo(), 2);
        EXPECT_EQ(v->value(), 0);
        // ... and Page Up at its top shows the bottom of page 1.
        key(preview, Qt::Key_PageUp);
        EXPECT_EQ(viewer->absolutePageNo(), 1);
        EXPECT_EQ(v->value(), v->maximum());
        key(preview, Qt::Key_PageUp);
        // Away from the top edge Page Up scrolls by ten single steps and stops at 0. With a
        // maximum of 300 and a step of 20 it goes from 300 to 100; with a maximum of 150 it ends
        // at 0.
        EXPECT_EQ(v->value(), qMax(0, v->maximum() - 10 * v->singleStep()));
        const int before = v->value();
        key(preview, Qt::Key_Down);
        EXPECT_EQ(v->value(), qMin(v->maximum(), before + v->singleStep()));

        // A typed page and Enter go there; the arrow buttons write the page back.
        preview.NumEdit1->selectAll();
        QTest::keyClicks(preview.NumEdit1, QStringLiteral("3"));
        key(preview, Qt::Key_Return);
        EXPECT_EQ(viewer->absolutePageNo(), 3);
        // Steps from page 3 to page 4; SpeedButton3 below jumps to page 1.
        QTest::mouseClick(preview.SpeedButton5, Qt::LeftButton);
        EXPECT_EQ(viewer->absolutePageNo(), 4);
        EXPECT_EQ(preview.NumEdit1->text(), QStringLiteral("4"));
        QTest::mouseClick(preview.SpeedButton3, Qt::LeftButton);
        EXPECT_EQ(preview.NumEdit1->text(), QStringLiteral("1"));

        // Three-digit pages fit in the field, which does not scroll.
        preview.NumEdit1->selectAll();
        QTest::keyClicks(preview.NumEdit1, QStringLiteral("100"));
        EXPECT_EQ(preview.NumEdit1->text(), QStringLiteral("100"));
        key(preview, Qt::Key_Return);
        EXPECT_EQ(viewer->absolutePageNo(), last);
        // Back on page 1, so that the rejected entry below can be seen to leave the page
        // unchanged.
        QTest::mouseClick(preview.SpeedButton3, Qt::LeftButton);

        // A pasted page that is not a whole number is an error; the view stays.
        preview.NumEdit1->setText(QStringLiteral("2,5"));
        // The text was put in with setText, which sends no key events, so the comma is in the
        // field whatever the key filter would accept. The conversion on Enter is what reports it.
        key(preview, Qt::Key_Return);
        EXPECT_EQ(viewer->absolutePageNo(), 1);
        EXPECT_EQ(hooked, QStringList{QStringLiteral("'2,5' is not a valid integer value")});
    });
}

// Ctrl+Home shows the top of page 1 (logo and title), not the place the
// current page was scrolled to; a page past the end shows the last page and
// its number, from the last page as from any other.
TEST_F(PreviewTest, CtrlHomeShowsTheTopAndPagesPastTheEndShowTheLastNumber)
{
    TF_Preview preview;
    execute(preview, [&] {
        report::Viewer *viewer = preview.ppViewer1;
        QScrollBar *v = viewer->verticalScrollBar();
        preview.AdrockComboBox1->setCurrentText(QStringLiteral("100%"));
        const int last = viewer->pageCount();
        ASSERT_GT(v->maximum(), 0);

        key(preview, Qt::Key_End, Qt::ControlModifier);
        key(preview, Qt::Key_End);
        // The view must be at the bottom of the last page first; otherwise a position of 0 after
        // Ctrl+Home could simply be where it already was.
        ASSERT_EQ(v->value(), v->maximum());
        key(preview, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(viewer->absolutePageNo(), 1);
        EXPECT_EQ(v->value(), 0);

        // From the last page the page shown does not change, yet the field must still be
        // corrected. With four pages, 11 is typed and the field has to read 4 afterwards.
        for (const int startPage : {2, last}) {
            viewer->gotoPage(startPage);
            preview.NumEdit1->selectAll();
            QTest::keyClicks(preview.NumEdit1, QString::number(last + 7));
            key(preview, Qt::Key_Return);
            EXPECT_EQ(viewer->absolutePageNo(), last) << startPage;
            EXPECT_EQ(preview.NumEdit1->text(), QString::number(last)) << startPage;
        }
    });
}

TEST_F(PreviewTest, ContextMenuShortcuts)
{
    const QString pdf = dir.filePath(QStringLiteral("impresso.pdf"));
    // With no dialog to answer, Ctrl+P prints straight to the file named below; a modal dialog
    // would hold up the test.
    rep.setShowPrintDialog(false);
    rep.setTextFileName(pdf);
    TF_Preview preview;
    execute(preview, [&] {
        key(preview, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(preview.AdrockComboBox1->hasFocus());
        key(preview, Qt::Key_G, Qt::ControlModifier);
        EXPECT_TRUE(preview.NumEdit1->hasFocus());
        EXPECT_EQ(generations, 1);
        key(preview, Qt::Key_P, Qt::ControlModifier);
        // QFileInfo gives size 0 for a file that does not exist, so this covers both a missing and
        // an empty PDF.
        EXPECT_GT(QFileInfo(pdf).size(), 0);
        key(preview, Qt::Key_Escape);
        EXPECT_FALSE(preview.isVisible());
    });
    EXPECT_TRUE(hooked.isEmpty());
}

TEST_F(PreviewTest, PreviewOfTheReportWindowReleasesItsWindow)
{
    TF_Print_Form5 window;
    // A QPointer turns null when its object is destroyed, which is how the test sees that Preview
    // deleted its window and did not just hide it.
    QPointer<TF_Preview> shown;
    QTimer::singleShot(0, [&] {
        shown = F_Preview;
        ASSERT_TRUE(shown);
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown->Executed(); }, 5000));
        shown->B_Sair->click();
    });
    // Blocks until the click on B_Sair in the timer above closes the preview, so F_Preview is set
    // during the call and null after it.
    window.Preview(window.B_Visualiza, rep);
    EXPECT_TRUE(shown.isNull());
    EXPECT_EQ(F_Preview, nullptr);
    EXPECT_EQ(generations, 1);
}

} // namespace
