// Printing: the printer gets the layout's paper by name and orientation, with
// and without the print dialog, and the dialog proposes the layout's file
// name in the user's documents folder for printing to a file.
#include "demoreport.h"
#include "pdftext.h"
#include "report/layoutloader.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QLineEdit>
#include <QPrintDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Acts on the print dialog as soon as it is shown.
class PrintDialogDriver {
public:
    // A modal dialog blocks the code that opens it, so the driver must exist before print() is
    // called; its timer looks for the dialog every 10 ms from within the dialog's own event loop.
    // The timer is a member, so the polling ends with the driver.
    explicit PrintDialogDriver(std::function<void(QPrintDialog &)> act) : m_act(std::move(act))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget())) {
                // Stopped before acting, so that an event loop run by the action cannot trigger it
                // a second time.
                m_timer.stop();
                m_seen = true;
                m_act(*dialog);
            }
        });
        m_timer.start(10);
    }
    bool seen() const { return m_seen; }

private:
    std::function<void(QPrintDialog &)> m_act;
    QTimer m_timer;
    bool m_seen = false;
};

struct PaperCase {
    const char *name;
    const char *paper;
    bool landscape;
    QSizeF size;          // mm, as oriented
    bool dialog;
    bool documentsFolder;   // the user has one
};

TEST(Printer, GetsTheLayoutsPaperAndOrientation)
{
    const PaperCase cases[] = {
        {"A4 landscape, dialog to a file", "A4", true, {297, 210}, true, true},
        {"A4 landscape, straight to a file", "A4", true, {297, 210}, false, true},
        {"A4 portrait measured in mm, dialog to a file", "A4", false, {210.079, 296.863}, true, false},
    };
    QTemporaryDir dir, home;
    // The documents folder is looked up under a temporary home. The guard puts the old value back
    // even when an ASSERT leaves the test early.
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    const auto restoreHome = qScopeGuard([&] { qputenv("HOME", savedHome); });
    auto data = makeDemoData(2);
    for (const PaperCase &c : cases) {
        SCOPED_TRACE(c.name);
        QDir documents(home.filePath(u"Documents"_s));
        if (c.documentsFolder)
            documents.mkpath(u"."_s);
        else
            documents.removeRecursively();
        // Loaded anew for each case, because the paper, size and file name are changed below.
        report::Layout layout = report::loadLayout(demoLayoutPath());
        layout.page.paper = QString::fromUtf8(c.paper);
        layout.page.landscape = c.landscape;
        layout.page.size = c.size;
        layout.allowPrintToFile = true;
        layout.defaultFileName = u"Report.pdf"_s;
        auto rep = makeDemoReport(*data, layout);
        rep->setDeviceType(u"Printer"_s);
        // Each case writes its own file, such as A4_portrait_measured_in_mm,_dialog_to_a_file.pdf,
        // so none can pass on the output of an earlier one.
        const QString pdf = dir.filePath(QString::fromUtf8(c.name).replace(u' ', u'_') + u".pdf"_s);
        QString proposed;
        PrintDialogDriver driver([&](QPrintDialog &dialog) {
            auto *file = dialog.findChild<QLineEdit *>(u"filename"_s);
            ASSERT_TRUE(file);
            // The proposal is read before setText replaces it with the test's own path.
            proposed = file->text();
            file->setText(pdf);
            dialog.accept();
        });
        rep->setShowPrintDialog(c.dialog);
        if (!c.dialog)
            rep->setTextFileName(pdf);
        ASSERT_TRUE(rep->print());
        // Also proves that no dialog came up in the case that prints straight to the file.
        EXPECT_EQ(driver.seen(), c.dialog);
        if (c.dialog) {
            // A user without a documents folder is offered the home folder itself.
            EXPECT_EQ(proposed, (c.documentsFolder ? documents : QDir(home.path())).filePath(u"Report.pdf"_s));
        }

        const PdfText text = readPdf(pdf);
        ASSERT_GE(text.pageCount, 1);
        for (const QSizeF &size : text.pageSizes) {
            // The tolerance lets 210.079 x 296.863 mm match true A4, which is 0.079 and 0.137 mm
            // away, while a swapped orientation would be 87 mm off.
            EXPECT_NEAR(size.width(), c.size.width(), 1);
            EXPECT_NEAR(size.height(), c.size.height(), 1);
        }
        // A page of the right size could still carry text laid out for a wider one, so every word
        // must end within the paper's width.
        for (const PdfWord &w : text.words)
            EXPECT_LE(w.box.right(), c.size.width() + 0.1) << "on paper: " << w.text.toStdString();
    }
}

} // namespace
