/*
 * Builds the live elements and bands of a report from its layout, keeps the settings of a run and
 * sends the pages to screen, PDF or printer. setLayout fills the state that element() and band()
 * look up, so it has to come before them and before print(). The device type picks the path in
 * print(): the screen path hands over to the attached viewer, which makes the pages in steps, and
 * the other two call the output functions directly. Report and Viewer hold plain pointers to each
 * other, and the destructor of either one clears the link.
 */
#include "report/report.h"
#include "engine.h"
#include "output.h"
#include "report/error.h"
#include "report/layoutloader.h"
#include "report/viewer.h"
#include "reportstate.h"

namespace report {

using namespace Qt::StringLiterals;

// The maps and the new objects point into layout, so this runs again whenever layout is replaced,
// and after the new one is in its final place.
void Report::Impl::buildState()
{
    elements.clear();
    bands.clear();
    elementsByName.clear();
    bandsByName.clear();
    elementOf.clear();
    bandOf.clear();
    std::function<void(const ReportDef &)> scan = [&](const ReportDef &def) {
        auto addBand = [&](const BandDef &b) {
            // push_back on a deque leaves earlier items where they are, so the pointers put in the
            // maps stay good while the scan goes on.
            bands.push_back(Band(&b));
            bandOf[&b] = &bands.back();
            if (!b.name.isEmpty())
                bandsByName.insert(b.name, &bands.back());
            for (const ElementDef &e : b.elements) {
                elements.push_back(Element(&e));
                elementOf[&e] = &elements.back();
                // Unnamed elements are reachable through elementOf alone. When a name occurs
                // twice, the later one in scan order wins.
                if (!e.name.isEmpty())
                    elementsByName.insert(e.name, &elements.back());
                // A nested report is scanned right after the element that holds it, so its items
                // come before that element's next sibling. Snapshots match items by this order.
                if (e.child)
                    scan(*e.child);
            }
        };
        for (const BandDef &b : def.bands)
            addBand(b);
        for (const GroupDef &g : def.groups) {
            addBand(g.header);
            addBand(g.footer);
        }
    };
    scan(layout.report);
}

Report::Impl::Snapshot Report::Impl::snapshot() const
{
    Snapshot s;
    s.elements.reserve(elements.size());
    for (const Element &e : elements)
        s.elements.push_back({e.m_visible, e.m_text, e.m_value, e.m_hasValue, e.m_picture});
    for (const Band &b : bands)
        s.bands.push_back(b.visible());
    return s;
}

// States are matched by position, not by name, so a snapshot fits only the layout it was taken
// from. The double bound keeps the loop inside both lists.
void Report::Impl::restore(const Snapshot &s)
{
    for (std::size_t i = 0; i < elements.size() && i < s.elements.size(); ++i) {
        Element &e = elements[i];
        const auto &state = s.elements[i];
        e.m_visible = state.visible;
        e.m_text = state.text;
        e.m_value = state.value;
        e.m_hasValue = state.hasValue;
        e.m_picture = state.picture;
        e.reset();
    }
    for (std::size_t i = 0; i < bands.size() && i < s.bands.size(); ++i)
        bands[i].setVisible(s.bands[i]);
}

Report::Report(QObject *parent) : QObject(parent), d(std::make_unique<Impl>())
{
}

Report::~Report()
{
    // This runs while d still exists, because setReport(nullptr) calls back into viewer() and
    // attachViewer() of this report.
    if (d->viewer && d->viewer->report() == this)
        d->viewer->setReport(nullptr);
}

void Report::loadLayout(const QString &path)
{
    setLayout(report::loadLayout(path));
}

void Report::setLayout(Layout layout)
{
    d->layout = std::move(layout);
    d->hasLayout = true;
    // The layout's own permission replaces an earlier setAllowPrintToFile, so callers who want
    // another value set it after the layout.
    d->allowPrintToFile = d->layout.allowPrintToFile;
    d->buildState();
}

const Layout &Report::layout() const
{
    return d->layout;
}

void Report::setPipeline(const QString &name, Pipeline *pipeline)
{
    d->pipelines.insert(name, pipeline);
}

// Gives null for an unknown name, where element() and band() throw.
Pipeline *Report::pipeline(const QString &name) const
{
    return d->pipelines.value(name);
}

void Report::setHandler(const QString &name, Handler handler)
{
    d->handlers.insert(name, std::move(handler));
}

Element &Report::element(const QString &name)
{
    Element *e = d->elementsByName.value(name);
    if (!e)
        throw Error(u"The report has no element \"%1\""_s.arg(name));
    return *e;
}

bool Report::hasElement(const QString &name) const
{
    return d->elementsByName.contains(name);
}

Band &Report::band(const QString &name)
{
    Band *b = d->bandsByName.value(name);
    if (!b)
        throw Error(u"The report has no band \"%1\""_s.arg(name));
    return *b;
}

int Report::pageNo() const
{
    return d->pageNo;
}

QString Report::deviceType() const
{
    return d->deviceType;
}

void Report::setDeviceType(const QString &type)
{
    // The comparison is case-sensitive: "screen" is refused. print() relies on this check and
    // takes what is neither Screen nor PDFFile as the printer.
    if (type != u"Screen" && type != u"Printer" && type != u"PDFFile")
        throw Error(u"Unknown report device \"%1\""_s.arg(type));
    d->deviceType = type;
}

QString Report::textFileName() const
{
    return d->textFileName;
}

void Report::setTextFileName(const QString &path)
{
    d->textFileName = path;
}

bool Report::showPrintDialog() const
{
    return d->showPrintDialog;
}

void Report::setShowPrintDialog(bool show)
{
    d->showPrintDialog = show;
}

bool Report::allowPrintToFile() const
{
    return d->allowPrintToFile;
}

void Report::setAllowPrintToFile(bool allow)
{
    d->allowPrintToFile = allow;
}

QLocale Report::locale() const
{
    return d->locale;
}

void Report::setLocale(const QLocale &locale)
{
    d->locale = locale;
}

Viewer *Report::viewer() const
{
    return d->viewer;
}

void Report::attachViewer(Viewer *viewer)
{
    d->viewer = viewer;
}

void Report::runHandler(const QString &name)
{
    if (name.isEmpty())
        return;
    const auto it = d->handlers.constFind(name);
    // A name without a handler, or with an empty one, is passed over silently.
    if (it != d->handlers.constEnd() && *it)
        (*it)(*this);
}

void Report::setCurrentPage(int pageNo)
{
    d->pageNo = pageNo;
    Q_EMIT pageGenerated(pageNo);
}

bool Report::print()
{
    if (!d->hasLayout)
        throw Error(u"The report has no layout"_s);
    if (d->deviceType == u"Screen") {
        if (!d->viewer)
            throw Error(u"The report has no screen viewer to show it"_s);
        // Returns once the first page is there; the viewer's timer makes the others, so true does
        // not mean that the report is complete.
        d->viewer->generate();
        return true;
    }
    if (d->deviceType == u"PDFFile") {
        writePdf(*this, d->textFileName);
        return true;
    }
    // Without stored pages printPages counts and streams them itself. The result is false when the
    // user cancels the dialog.
    return printPages(*this, nullptr, nullptr);
}

std::vector<Page> Report::generatePages()
{
    PassRunner passes(*this);
    std::vector<Page> pages;
    passes.begin();
    Engine engine(*this, true);
    Page page;
    // The page is moved out on every turn, so nextPage has to fill it afresh.
    while (engine.nextPage(page))
        pages.push_back(std::move(page));
    return pages;
}

} // namespace report
