#pragma once
#include "report/element.h"
#include "report/layout.h"
#include "report/page.h"
#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace report {

class Pipeline;
class Viewer;

// A report: a layout, its pipelines and handlers bound by name, the run-time
// state of its elements and bands, and the output device.
//
//   report::Report rep;
//   rep.loadLayout(u":/ven111/relatorio.json"_s);
//   rep.setPipeline(u"BDERelatorio"_s, &pipe);
//   rep.setHandler(u"ppHeaderBand1BeforePrint"_s, [&](report::Report &r) {
//       r.element(u"ppEmpresaRelatorio"_s).setText(company);
//   });
//   rep.setDeviceType(u"PDFFile"_s); rep.setTextFileName(path); rep.setShowPrintDialog(false);
//   rep.print();
class Report : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(Report &)>;

    explicit Report(QObject *parent = nullptr);
    ~Report() override;

    // Layout ------------------------------------------------------------
    void loadLayout(const QString &path);   // file or Qt resource; throws report::Error
    void setLayout(Layout layout);
    const Layout &layout() const;

    // Data and code bound by name -----------------------------------------
    void setPipeline(const QString &name, Pipeline *pipeline);   // not owned
    Pipeline *pipeline(const QString &name) const;               // nullptr when unknown
    void setHandler(const QString &name, Handler handler);

    // Run-time state for handlers (names of the layout file; throw report::Error when unknown)
    Element &element(const QString &name);
    Band &band(const QString &name);       // band or group header/footer name
    bool hasElement(const QString &name) const;
    void setVariable(const QString &name, const QVariant &value) { element(name).setValue(value); }
    int pageNo() const;                    // page being generated (1-based)

    // Output ----------------------------------------------------------------
    QString deviceType() const;            // "Screen", "Printer" or "PDFFile"
    void setDeviceType(const QString &type);   // throws on any other name
    QString textFileName() const;          // output file of "PDFFile" and of printing to a file
    void setTextFileName(const QString &path);
    bool showPrintDialog() const;
    void setShowPrintDialog(bool show);
    bool allowPrintToFile() const;         // initially the layout's setting
    void setAllowPrintToFile(bool allow);
    QLocale locale() const;                // number and date texts; default QLocale()
    void setLocale(const QLocale &locale);

    // Generates the report to its device:
    //  "Screen"  - into the attached viewer (throws when none is attached);
    //  "Printer" - print dialog (printer, pages, file where allowed) unless
    //              switched off, then the printer or textFileName();
    //  "PDFFile" - textFileName() as PDF; throws report::Error when it cannot be written.
    // Returns false when the user cancelled the print dialog.
    bool print();

    // All pages as display lists (tests, comparisons; holds every page).
    std::vector<Page> generatePages();

    // The screen viewer showing this report, if any (set by Viewer::setReport).
    Viewer *viewer() const;

Q_SIGNALS:
    void pageGenerated(int pageNo);

private:
    friend class Engine;
    friend class Viewer;
    friend class PassRunner;
    void attachViewer(Viewer *viewer);
    void resetState();                     // before each run: calcs, suppression, visibility stay as set
    void runHandler(const QString &name);
    void setCurrentPage(int pageNo);

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace report
