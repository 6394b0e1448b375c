/*
 * Turns a layout and its pipeline rows into finished pages, one nextPage() call at a time. The
 * main run is a state machine that nextPage() steps until a page is complete; a sub-report is a
 * second run that its parent steps, printing into the same pages. A band passes from makeBand(),
 * which measures it and builds its items, through emit(), which may hold it back to keep bands
 * together, to place(), which breaks or splits at the page end, and append(), which copies the
 * items to the page. All runs share the current page, the position m_y and the body limits set by
 * openPage(). With collecting off, bands are still measured and pages broken, but the pages carry
 * no items.
 */
#include "engine.h"
#include "numberfit.h"
#include "report/error.h"
#include "report/numberformat.h"
#include "report/pipeline.h"
#include "reportstate.h"
#include "textmetrics.h"
#include <limits>
#include <unordered_map>

namespace report {

using namespace Qt::StringLiterals;

namespace {
// Tolerance for comparing positions, so that the rounding error of many added band heights does
// not push a band that just fits onto the next page.
constexpr double kEpsilon = 1e-6;   // mm

bool isTextElement(ElementType type)
{
    switch (type) {
    case ElementType::Label:
    case ElementType::Field:
    case ElementType::Calc:
    case ElementType::Variable:
    case ElementType::System:
        return true;
    default:
        return false;
    }
}

// The test is exact and on the unformatted value: 0.004 is not zero even if its format would show
// 0.00. Texts such as "0", dates and invalid values have no numeric type here and so are not
// blanked.
bool isZero(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toDouble() == 0;
    default:
        return false;
    }
}

} // namespace

// State of one report or sub-report while it prints. m_runs owns the runs; child is a plain
// pointer into it.
struct Engine::Run {
    const ReportDef *def = nullptr;
    Pipeline *pipe = nullptr;
    double xOffset = 0;                             // mm from the left margin
    enum class Phase { Start, Rows, Summary, Child, Done } phase = Phase::Start;

    // A slot stands for one field name used by the run. Elements, calcs and group breaks on the
    // same name share it, so the field is read once per row.
    std::vector<int> fieldIndex;                    // pipeline index per slot
    // prev keeps the row before cur because a group's footer prints after the row that ends the
    // group has been read.
    std::vector<QVariant> cur, prev;                // row values per slot
    // Holds just the Field elements that read the run's own pipeline; elementText() reads those of
    // other pipelines by name.
    std::unordered_map<const ElementDef *, int> slotOf;
    std::vector<int> breakSlot;                     // per group
    // Break value of the open group at each level, level 0 being the outermost.
    std::vector<QVariant> groupValue;
    bool firstRow = true;
    std::vector<std::pair<Element *, int>> calcs;   // element, slot (-1: counts rows)
    // Holds begun by preventOrphans groups for the row in progress, to be ended once its detail
    // band is emitted.
    int orphanReleases = 0;

    const BandDef *summary = nullptr;
    const ElementDef *subReport = nullptr;
    Run *child = nullptr;
    // A list without groups that ends in totals (the summary per price
    // table): its last line, with the title when it is also the first, goes
    // onto the page of the totals, so the totals never stand alone.
    bool keepsTotalsWithLastLine = false;
};

// Fails early: a missing layout, an unregistered handler (sub-reports included) or a page without
// body room throws here, before any band is printed.
Engine::Engine(Report &report, bool collectItems)
    : m_report(report), d(*report.d), m_collect(collectItems)
{
    if (!d.hasLayout)
        throw Error(u"The report has no layout"_s);
    // Handlers named by the layout must exist: a misspelt name would silently drop computed texts.
    std::function<void(const ReportDef &)> check = [&](const ReportDef &def) {
        auto checkBand = [&](const BandDef &b) {
            if (!b.beforePrint.isEmpty() && !d.handlers.contains(b.beforePrint))
                throw Error(u"Handler \"%1\" of band \"%2\" is not registered"_s.arg(b.beforePrint, b.name));
            for (const ElementDef &e : b.elements)
                if (e.child)
                    check(*e.child);
        };
        for (const BandDef &b : def.bands)
            checkBand(b);
        for (const GroupDef &g : def.groups) {
            checkBand(g.header);
            checkBand(g.footer);
        }
    };
    check(d.layout.report);

    const PageSetup &page = d.layout.page;
    const BandDef *header = d.layout.report.band(BandType::PageHeader);
    const BandDef *footer = d.layout.report.band(BandType::PageFooter);
    // Nominal body height, from the declared header and footer heights whether or not they are
    // visible: 297 mm paper with margins of 10 and 10, a header of 25 and a footer of 12 gives
    // 240. It decides when held bands are too long to keep together and which bands may be split;
    // the real limits of a page come from openPage().
    m_bodyHeight = page.size.height() - page.marginTop - page.marginBottom - (header ? header->height : 0)
        - (footer ? footer->height : 0);
    if (m_bodyHeight <= 0)
        throw Error(u"Page header and footer leave no room for the report's lines"_s);

    // Runs are held by pointer so that m_main, and the Run reference in use inside stepRun(), stay
    // valid when a sub-report adds another run.
    m_runs.push_back(std::make_unique<Run>());
    m_main = m_runs.back().get();
    m_main->def = &d.layout.report;
}

Engine::~Engine() = default;

// Hands out the next page, or returns false when there are no more. One step can finish several
// pages, for instance with a very long text, so they queue in m_finished and later calls empty the
// queue before stepping again.
bool Engine::nextPage(Page &page)
{
    while (m_finished.empty() && !m_done) {
        if (!stepRun(*m_main)) {
            // Bands still waiting in a hold must reach a page before the last one is closed.
            while (m_hold > 0)
                endHold();
            if (!m_page && m_pageCount == 0)
                openPage();   // a report without lines still has its page
            if (m_page)
                closePage();
            m_done = true;
        }
    }
    if (m_finished.empty())
        return false;
    page = std::move(m_finished.front());
    m_finished.pop_front();
    ++m_pagesFinished;
    return true;
}

// Binds the run to its data and prints the title. Fields are resolved for all bands first, so a
// missing pipeline or field throws before the title is emitted.
void Engine::startRun(Run &run)
{
    const ReportDef &def = *run.def;
    if (!def.pipeline.isEmpty()) {
        run.pipe = d.pipelines.value(def.pipeline);
        if (!run.pipe)
            throw Error(u"Report \"%1\": no data pipeline \"%2\" was given"_s.arg(def.name, def.pipeline));
    }
    QStringList names;
    // Returns the slot of a field, adding one on first use. The search here is case-sensitive, so
    // two spellings of a name take two slots, which a pipeline ignoring case maps to the same
    // field.
    auto slotFor = [&](const QString &field) {
        const int existing = int(names.indexOf(field, 0));
        if (existing >= 0)
            return existing;
        if (!run.pipe)
            throw Error(u"Report \"%1\" reads the field \"%2\" without a data pipeline"_s.arg(def.name, field));
        const int index = run.pipe->fieldIndex(field);
        if (index < 0)
            throw Error(u"Field \"%1\" not found in the data pipeline \"%2\""_s.arg(field, def.pipeline));
        names << field;
        run.fieldIndex.push_back(index);
        return int(names.size() - 1);
    };
    auto scan = [&](const BandDef &b) {
        for (const ElementDef &e : b.elements) {
            Element *element = d.elementOf.at(&e);
            const bool own = e.pipeline.isEmpty() || e.pipeline == def.pipeline;
            if (e.type == ElementType::Field && own) {
                run.slotOf[&e] = slotFor(e.field);
            } else if (e.type == ElementType::Field) {
                // A field of another pipeline is just checked here. It is read when its band
                // prints, from whatever row that pipeline stands on then.
                Pipeline *other = d.pipelines.value(e.pipeline);
                if (!other)
                    throw Error(u"Element \"%1\": no data pipeline \"%2\" was given"_s.arg(e.name, e.pipeline));
                if (other->fieldIndex(e.field) < 0)
                    throw Error(u"Field \"%1\" not found in the data pipeline \"%2\""_s.arg(e.field, e.pipeline));
            } else if (e.type == ElementType::Calc) {
                // A calc without a field gets slot -1: Count then counts rows, and the other
                // functions never receive a value.
                run.calcs.emplace_back(element, e.field.isEmpty() ? -1 : slotFor(e.field));
            } else if (e.type == ElementType::SubReport && b.type == BandType::Summary && !run.subReport) {
                run.subReport = &e;
            }
        }
    };
    for (const BandDef &b : def.bands)
        scan(b);
    for (const GroupDef &g : def.groups) {
        scan(g.header);
        scan(g.footer);
        // The break field gets a slot of its own if needed, so a group can break on a field that
        // no element prints.
        run.breakSlot.push_back(slotFor(g.breakOn));
    }
    // Sized after all scans, when the number of slots is final. Without rows, cur keeps invalid
    // values and the bands that use it print them as such.
    run.groupValue.resize(def.groups.size());
    run.cur.resize(names.size());
    run.prev.resize(names.size());
    run.summary = def.band(BandType::Summary);
    for (auto &[element, slot] : run.calcs)
        element->reset();
    run.keepsTotalsWithLastLine = run.summary && !run.subReport && def.groups.empty();
    if (run.keepsTotalsWithLastLine)
        beginHold();   // the title waits for the first line

    if (run.pipe) {
        run.pipe->first();
        // The first row is read before the title so that the title, and the header of the page it
        // opens, can show its fields. stepRun() relies on this and does not read the first row
        // again.
        if (!run.pipe->eof())
            readRow(run);
    }
    if (const BandDef *title = def.band(BandType::Title))
        emitBand(*title, run, run.cur);
}

// After the swap prev holds the former row; every slot of cur is then overwritten, so no old value
// survives in it.
void Engine::readRow(Run &run)
{
    run.prev.swap(run.cur);
    for (std::size_t i = 0; i < run.fieldIndex.size(); ++i)
        run.cur[i] = run.pipe->value(run.fieldIndex[i]);
}

// Advances the run by one small step and returns false once it is done. A step covers at most one
// row, which lets nextPage() stop as soon as a page is ready.
bool Engine::stepRun(Run &run)
{
    switch (run.phase) {
    case Run::Phase::Start:
        startRun(run);
        run.phase = Run::Phase::Rows;
        return true;

    case Run::Phase::Rows: {
        const auto &groups = run.def->groups;
        const int n = int(groups.size());
        // At the end the groups close from the innermost outwards. cur still holds the last row,
        // as nothing was read after it. Without any row no group was opened, so no footer prints.
        if (!run.pipe || run.pipe->eof()) {
            if (!run.firstRow) {
                for (int g = n - 1; g >= 0; --g) {
                    emitBand(groups[g].footer, run, run.cur);
                    if (groups[g].keepTogether)
                        endHold();
                }
            }
            run.phase = Run::Phase::Summary;
            return true;
        }
        if (!run.firstRow)
            readRow(run);
        // level is the outermost group whose value changed, n when none did. That group and all
        // inside it close and reopen. With region (0) and customer (1), a new region gives level
        // 0: footers 1, 0, then headers 0, 1, even if the customer is the same.
        int level = 0;
        if (!run.firstRow) {
            level = n;
            for (int g = 0; g < n; ++g) {
                if (run.cur[run.breakSlot[g]] != run.groupValue[g]) {
                    level = g;
                    break;
                }
            }
            // Footers print with the former row, and before resetCalcs() and accumulate(), so
            // their calcs still hold the totals of the group that ends.
            for (int g = n - 1; g >= level; --g) {
                emitBand(groups[g].footer, run, run.prev);
                if (groups[g].keepTogether)
                    endHold();
            }
        }
        for (int g = level; g < n; ++g) {
            run.groupValue[g] = run.cur[run.breakSlot[g]];
            resetCalcs(run, groups[g].name);
            if (groups[g].keepTogether)
                beginHold();
            // Holds the header back until the group's first detail is there, so that a header does
            // not end a page alone.
            if (groups[g].preventOrphans) {
                beginHold();
                ++run.orphanReleases;
            }
            emitBand(groups[g].header, run, run.cur);
        }
        // Comes after the resets, so the row counts towards its new groups, and before the detail,
        // whose running totals include it. The headers above were emitted without it.
        accumulate(run);
        // The hold begun in startRun() covers the title and row 1. At row 2 both are released and
        // a new hold starts, and so on, so at the end the last row alone waits for the summary.
        // With a single row, title, row and summary stay together.
        if (run.keepsTotalsWithLastLine && !run.firstRow) {
            // The line before is not the last: it may stand on its own.
            endHold();
            beginHold();
        }
        if (const BandDef *detail = run.def->band(BandType::Detail))
            emitBand(*detail, run, run.cur);
        for (; run.orphanReleases > 0; --run.orphanReleases)
            endHold();
        run.firstRow = false;
        // Moves the pipeline after the row has been printed; cur keeps that row for footers and
        // page bands until the next readRow().
        run.pipe->next();
        return true;
    }

    case Run::Phase::Summary:
        // Set first because several paths return below; the sub-report path replaces it with
        // Child.
        run.phase = Run::Phase::Done;
        if (!run.summary)
            return true;
        if (!run.subReport) {
            emitBand(*run.summary, run, run.cur);
            if (run.keepsTotalsWithLastLine)
                endHold();
            return true;
        }
        // The summary's elements above the sub-report, the sub-report in the
        // flow, then the summary's elements below it.
        m_report.runHandler(run.summary->beforePrint);
        // A hidden summary hides its sub-report too. The handler has run just above, so both
        // slices pass false for runHandler and it is not called a second time.
        if (!d.bandOf.at(run.summary)->visible())
            return true;
        // With a 40 mm summary and a sub-report at 20 mm of height 5, this slice covers 0 to 20
        // and the one after the child covers 25 to 40, makeBand() cutting the 1e9 down to the
        // band's height.
        emitBand(*run.summary, run, run.cur, BandSlice {0, run.subReport->top, false});
        m_runs.push_back(std::make_unique<Run>());
        run.child = m_runs.back().get();
        run.child->def = run.subReport->child.get();
        // Offsets add up, so a sub-report inside a sub-report is shifted by both.
        run.child->xOffset = run.xOffset + run.subReport->left;
        run.phase = Run::Phase::Child;
        return true;

    case Run::Phase::Child:
        if (stepRun(*run.child))
            return true;
        emitBand(*run.summary, run, run.cur,
                 BandSlice {run.subReport->top + run.subReport->height, 1e9, false});
        run.phase = Run::Phase::Done;
        return true;

    case Run::Phase::Done:
        return false;
    }
    return false;
}

// Adds the current row to all calcs of the run. Null values are skipped: 10, NULL, 20 gives an
// average of 15 and, for Count on that field, 2. A calc that has met no value keeps the invalid
// value from reset().
void Engine::accumulate(Run &run)
{
    for (auto &[element, slot] : run.calcs) {
        const QVariant &v = slot >= 0 ? run.cur[slot] : QVariant();
        const CalcFunction function = element->def().function;
        if (function == CalcFunction::Count) {
            if (slot < 0 || !v.isNull())
                element->m_value = ++element->m_count;
            continue;
        }
        if (v.isNull() || !v.isValid())
            continue;
        const double x = v.toDouble();
        ++element->m_count;
        element->m_sum += x;
        switch (function) {
        case CalcFunction::Sum:
            element->m_value = element->m_sum;
            break;
        case CalcFunction::Average:
            element->m_value = element->m_sum / double(element->m_count);
            break;
        case CalcFunction::Min:
            // m_count was raised above, so 1 marks the first value. It must be taken
            // unconditionally: the invalid m_value converts to 0, and a first value of 5 would
            // lose against it.
            if (element->m_count == 1 || x < element->m_value.toDouble())
                element->m_value = x;
            break;
        case CalcFunction::Max:
            if (element->m_count == 1 || x > element->m_value.toDouble())
                element->m_value = x;
            break;
        case CalcFunction::Count:
            break;
        }
    }
}

// Resets the calcs tied to this group by name; those tied to an outer group keep adding up when an
// inner one changes.
void Engine::resetCalcs(Run &run, const QString &group)
{
    for (auto &[element, slot] : run.calcs)
        if (element->def().resetGroup == group)
            element->reset();
}

// Gives the text an element prints in this band; empty means it prints nothing. row is the current
// row or, for footers at a group change, the former one.
QString Engine::elementText(const ElementDef &def, Element &element, Run &run, const std::vector<QVariant> &row)
{
    // When nothing is collected, field and calc formatting is skipped unless the text wraps, as
    // its length then decides the band's height.
    const bool needText = m_collect || def.wordWrap;
    switch (def.type) {
    case ElementType::Label:
        return element.m_text;
    case ElementType::Variable:
        return element.m_hasValue ? formatValue(element.m_value, def.format, d.locale) : element.m_text;
    case ElementType::Field: {
        auto slot = run.slotOf.find(&def);
        const QVariant value = slot != run.slotOf.end() ? row[slot->second]
                                                          : d.pipelines.value(def.pipeline)->value(def.field);
        // Must run before the needText exit, so that the remembered value advances the same way
        // with and without collecting. Values A, A, B print A, nothing, B. m_printedOnce lets a
        // first value through even if it equals the empty m_lastPrinted.
        if (def.suppressRepeated) {
            const bool repeated = element.m_printedOnce && value == element.m_lastPrinted;
            element.m_lastPrinted = value;
            element.m_printedOnce = true;
            if (repeated)
                return {};
        }
        if (!needText || (def.blankWhenZero && isZero(value)))
            return {};
        return formatValue(value, def.format, d.locale);
    }
    case ElementType::Calc:
        if (!needText || (def.blankWhenZero && isZero(element.m_value)))
            return {};
        return formatValue(element.m_value, def.format, d.locale);
    case ElementType::System:
        switch (def.system) {
        case SystemValue::PrintDate:
            return d.locale.toString(d.printDateTime.date(), def.format.isEmpty() ? u"dd/MM/yyyy"_s : def.format);
        case SystemValue::PrintTime:
            return d.locale.toString(d.printDateTime.time(), def.format.isEmpty() ? u"hh:mm:ss"_s : def.format);
        case SystemValue::PrintDateTime:
            return d.locale.toString(d.printDateTime,
                                     def.format.isEmpty() ? u"dd/MM/yyyy hh:mm:ss"_s : def.format);
        case SystemValue::PageNumber:
            return QString::number(m_pageCount);
        case SystemValue::PageCount:
            // The total is unknown while pages are being generated, so this stays a pattern;
            // makeBand() marks the run pageOfPages and it is completed when drawn.
            return u"%2"_s;
        case SystemValue::PageOfPages:
            return def.format.isEmpty() ? d.layout.pageOfPagesFormat : def.format;
        }
        return {};
    default:
        return {};
    }
}

// Builds a band, or the part of it within slice, without placing it. In the result x is already
// measured from the paper's edge, while y starts at the slice's top and is shifted by append().
// Returns nullopt for a hidden band.
std::optional<Engine::Fragment> Engine::makeBand(const BandDef &def, Run &run, const std::vector<QVariant> &row,
                                                 const BandSlice &slice)
{
    // The handler goes first, as it may change the band's visibility and the elements' texts read
    // below.
    if (slice.runHandler)
        m_report.runHandler(def.beforePrint);
    if (!d.bandOf.at(&def)->visible())
        return std::nullopt;

    struct Prepared {
        const ElementDef *def;
        Element *element;
        QString text;
        QStringList lines;
    };
    // Kept between calls to reuse its memory. It is shared by all calls on the thread, so nothing
    // between clear() and the last loop may build another band.
    thread_local std::vector<Prepared> prepared;
    prepared.clear();

    double height = std::min(def.height, slice.to) - slice.from;
    std::vector<std::pair<double, double>> spans;
    bool stretches = false;
    for (const ElementDef &e : def.elements) {
        // An element belongs to the slice in which its top lies, whole. One starting exactly on a
        // boundary goes to the lower slice, so no element prints twice.
        if (e.top < slice.from - kEpsilon || e.top >= slice.to - kEpsilon || e.type == ElementType::SubReport)
            continue;
        Element *element = d.elementOf.at(&e);
        if (!element->visible())
            continue;
        Prepared p {&e, element, {}, {}};
        if (isTextElement(e.type))
            p.text = elementText(e, *element, run, row);
        if (e.wordWrap && !p.text.isEmpty()) {
            const FontFace &face = FontCache::face(e.font);
            p.lines = wrapText(p.text, face, e.width);
            const double lineHeight = face.lineHeight() * kMmPerPt;
            const double textHeight = p.lines.size() * lineHeight;
            // The designed space under the text is kept when it grows. In a 10 mm band, an element
            // at 2 of height 5 leaves 3 below; four lines of 4 mm give 2 + 16 + 3 = 21 mm. Short
            // texts never shrink the band.
            const double below = std::max(0.0, def.height - (e.top + e.height));
            height = std::max(height, e.top - slice.from + textHeight + below);
            for (int i = 0; i < p.lines.size(); ++i)
                spans.emplace_back(e.top - slice.from + i * lineHeight, e.top - slice.from + (i + 1) * lineHeight);
            stretches = true;
        } else if (isTextElement(e.type)) {
            spans.emplace_back(e.top - slice.from, e.top - slice.from + e.height);
        }
        if (m_collect)
            prepared.push_back(std::move(p));
    }
    Fragment fragment;
    fragment.height = std::max(0.0, height);
    // Spans mark where text must not be cut, and having them is what allows place() to split a
    // fragment. Bands that fit a page get none and move to the next page whole.
    if (stretches && fragment.height > m_bodyHeight)
        fragment.textSpans = std::move(spans);
    if (!m_collect)
        return fragment;

    const double baseX = d.layout.page.marginLeft + run.xOffset;
    Page &out = fragment.items;
    for (Prepared &p : prepared) {
        const ElementDef &e = *p.def;
        const double x = baseX + e.left;
        const double y = e.top - slice.from;
        switch (e.type) {
        case ElementType::Line:
            if (e.orientation == LineOrientation::Horizontal) {
                out.lines.push_back({QLineF(x, y, x + e.width, y), e.weight, e.color});
            } else {
                // A full-height line reaches the bottom of the stretched band: at 2 mm in a band
                // grown to 21 it is 19 long. This is why items are built after all texts have been
                // measured.
                const double length = e.fullHeight ? fragment.height - y : e.height;
                out.lines.push_back({QLineF(x, y, x, y + length), e.weight, e.color});
            }
            break;
        case ElementType::Shape:
            out.rects.push_back({QRectF(x, y, e.width, e.height), e.fill, e.outline, e.weight, e.color});
            break;
        case ElementType::Image:
            if (!p.element->picture().isNull())
                out.images.push_back({QRectF(x, y, e.width, e.height), p.element->picture(), e.imageMode});
            break;
        case ElementType::SubReport:
            break;
        default: {
            if (p.text.isEmpty())
                break;
            const bool pageDependent = e.type == ElementType::System
                && (e.system == SystemValue::PageCount || e.system == SystemValue::PageOfPages);
            if (!p.lines.isEmpty()) {
                // Each wrapped line becomes its own run, so splitAt() can send single lines to the
                // next page.
                const double lineHeight = FontCache::face(e.font).lineHeight() * kMmPerPt;
                for (int i = 0; i < p.lines.size(); ++i)
                    out.texts.push_back({QRectF(x, y + i * lineHeight, e.width, lineHeight), p.lines[i], e.font,
                                         e.color, e.align, false});
                break;
            }
            QRectF box(x, y, e.width, e.height);
            // The final text is not known yet, so its width cannot be used for autoSize or
            // fitNumber().
            if (pageDependent) {
                out.texts.push_back({box, std::move(p.text), e.font, e.color, e.align, true});
                break;
            }
            const double w = FontCache::face(e.font).width(p.text) * kMmPerPt;
            // The box takes the text's width and keeps the edge or centre it is aligned to: 12 mm
            // of text in a right-aligned box from 50 to 80 ends up from 68 to 80.
            if (e.autoSize) {
                if (e.align == Align::Right)
                    box.setLeft(box.right() - w);
                else if (e.align == Align::Center)
                    box = QRectF(x + (e.width - w) / 2, y, w, e.height);
                else
                    box.setWidth(w);
            }
            TextRun &run = out.texts.emplace_back(TextRun {box, std::move(p.text), e.font, e.color, e.align, false});
            fitNumber(run, w);
            break;
        }
        }
    }
    return fragment;
}

// Builds a band and passes it on. A hidden band, or one with neither height nor items, stops here
// so that it cannot open a page.
void Engine::emitBand(const BandDef &def, Run &run, const std::vector<QVariant> &row, const BandSlice &slice)
{
    std::optional<Fragment> fragment = makeBand(def, run, row, slice);
    if (!fragment || (fragment->height <= kEpsilon && fragment->items.texts.empty()
                      && fragment->items.lines.empty() && fragment->items.rects.empty()
                      && fragment->items.images.empty()))
        return;
    emit(std::move(*fragment));
}

// Places a fragment at once, or queues it while a hold is open. If the queue outgrows the body
// (230 mm waiting plus 15 against 240), all of it is placed and m_holdBroken lets later bands flow
// until the outermost hold ends.
void Engine::emit(Fragment fragment)
{
    if (m_hold == 0 || m_holdBroken) {
        place(std::move(fragment));
        return;
    }
    m_pendingHeight += fragment.height;
    m_pending.push_back(std::move(fragment));
    if (m_pendingHeight > m_bodyHeight + kEpsilon) {
        // longer than a page: it cannot be kept together, so it flows
        std::vector<Fragment> pending = std::move(m_pending);
        m_pending.clear();
        m_pendingHeight = 0;
        m_holdBroken = true;
        for (Fragment &f : pending)
            place(std::move(f));
    }
}

// Holds nest by counting; the bands wait until the outermost one ends.
void Engine::beginHold()
{
    ++m_hold;
}

// Ending an inner hold places nothing. The outermost one places the waiting bands as a block and
// clears m_holdBroken for the next hold. A call without an open hold has no effect.
void Engine::endHold()
{
    if (m_hold == 0 || --m_hold > 0)
        return;
    std::vector<Fragment> pending = std::move(m_pending);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly before reuse.
    m_pending.clear();
    m_pendingHeight = 0;
    m_holdBroken = false;
    if (!pending.empty())
        placeBlock(std::move(pending));
}

// Puts a fragment at m_y, changing pages as needed. The page is opened here, when there is
// something to print, so a full page at the end of the report does not bring an empty one after
// it.
void Engine::place(Fragment fragment)
{
    if (!m_page)
        openPage();
    // With 100 mm left, a 300 mm text in 5 mm lines prints 100 here and passes 200 on to the next
    // page. Each pass shortens the rest by cut, so the recursion ends. If not even one line fits,
    // cut is 0 and the test below moves the fragment to a fresh page.
    if (m_y + fragment.height > m_bodyBottom + kEpsilon && !fragment.textSpans.empty()) {
        // taller than a page: what fits here, the rest on the next pages
        const double cut = cutPosition(fragment, m_bodyBottom - m_y);
        if (cut > kEpsilon) {
            Fragment rest = splitAt(fragment, cut);
            append(fragment, m_y);
            closePage();
            openPage();
            place(std::move(rest));
            return;
        }
    }
    // The check against m_bodyTop is essential: a fragment too tall for an empty body is placed
    // anyway, as moving it on would open pages forever.
    if (m_y + fragment.height > m_bodyBottom + kEpsilon && m_y > m_bodyTop + kEpsilon) {
        closePage();
        openPage();
        place(std::move(fragment));
        return;
    }
    append(fragment, m_y);
    m_y += fragment.height;
}

// Finds the lowest edge of a text line within the available height that cuts through no other
// text, or 0 if there is none. With lines at 0-5 and 5-10 beside 0-4, 4-8 and 8-12, 9 mm available
// gives 0, since 4, 5 and 8 each cross a line next to them; 12 mm gives 12.
double Engine::cutPosition(const Fragment &fragment, double available)
{
    double best = 0;
    auto straddled = [&](double c) {
        for (const auto &[a, b] : fragment.textSpans)
            if (a < c - kEpsilon && b > c + kEpsilon)
                return true;
        return false;
    };
    for (const auto &[a, b] : fragment.textSpans)
        for (double c : {a, b})
            if (c > best && c <= available + kEpsilon && !straddled(c))
                best = c;
    return best;
}

// Shortens fragment to the part above cut and returns the part below, with positions counted from
// the cut. cut must come from cutPosition(), so that each text span lies wholly on one side.
Engine::Fragment Engine::splitAt(Fragment &fragment, double cut)
{
    Fragment rest;
    rest.height = fragment.height - cut;
    for (const auto &[a, b] : fragment.textSpans)
        if (b > cut + kEpsilon)
            rest.textSpans.emplace_back(a - cut, b - cut);
    fragment.height = cut;
    fragment.textSpans.clear();

    Page &head = fragment.items;
    Page &tail = rest.items;
    // Moves the items that start at or below the cut and closes the gaps among the others, keeping
    // the order of both, as later items are drawn over earlier ones. What starts above the cut
    // stays whole in the upper part.
    auto moveBelow = [cut](auto &from, auto &to, auto top, auto shift) {
        auto keep = from.begin();
        for (auto it = from.begin(); it != from.end(); ++it) {
            if (top(*it) >= cut - kEpsilon) {
                shift(*it);
                to.push_back(std::move(*it));
            } else {
                *keep++ = std::move(*it);
            }
        }
        from.erase(keep, from.end());
    };
    moveBelow(head.texts, tail.texts, [](const TextRun &t) { return t.box.top(); },
              [cut](TextRun &t) { t.box.translate(0, -cut); });
    moveBelow(head.rects, tail.rects, [](const RectItem &r) { return r.rect.top(); },
              [cut](RectItem &r) { r.rect.translate(0, -cut); });
    moveBelow(head.images, tail.images, [](const ImageItem &i) { return i.box.top(); },
              [cut](ImageItem &i) { i.box.translate(0, -cut); });
    // lines crossing the cut continue on the next page
    std::vector<LineItem> kept;
    for (LineItem &l : head.lines) {
        const double top = std::min(l.line.y1(), l.line.y2());
        const double bottom = std::max(l.line.y1(), l.line.y2());
        if (top >= cut - kEpsilon) {
            l.line.translate(0, -cut);
            tail.lines.push_back(l);
        } else if (bottom > cut + kEpsilon) {
            // A line from 2 to 150 cut at 100 becomes 2 to 100 here and 0 to 50 on the next page.
            // Horizontal lines have equal top and bottom, so they go to one side undivided.
            LineItem lower = l;
            lower.line = QLineF(l.line.x1(), 0, l.line.x2(), bottom - cut);
            tail.lines.push_back(lower);
            l.line = QLineF(l.line.x1(), top, l.line.x2(), cut);
            kept.push_back(l);
        } else {
            kept.push_back(l);
        }
    }
    head.lines = std::move(kept);
    return rest;
}

// Places bands that belong together. They move to a new page if they do not fit here but would fit
// an empty body: 60 mm with 40 left moves, while a block longer than the body starts right here
// and flows.
void Engine::placeBlock(std::vector<Fragment> block)
{
    double total = 0;
    for (const Fragment &f : block)
        total += f.height;
    // m_y and the body limits are meaningful only for an open page, so it must exist before the
    // comparison.
    if (!m_page)
        openPage();
    if (m_y + total > m_bodyBottom + kEpsilon && m_y > m_bodyTop + kEpsilon
        && total <= m_bodyBottom - m_bodyTop + kEpsilon) {
        closePage();
        openPage();
    }
    for (Fragment &f : block)
        place(std::move(f));
}

// Moves the fragment's items onto the page, shifted down by y. Its height stays usable, but its
// items are used up; advancing m_y is left to the caller.
void Engine::append(Fragment &fragment, double y)
{
    if (!m_collect)
        return;
    Page &page = *m_page;
    Page &items = fragment.items;
    for (RectItem &r : items.rects) {
        r.rect.translate(0, y);
        page.rects.push_back(std::move(r));
    }
    for (ImageItem &i : items.images) {
        i.box.translate(0, y);
        page.images.push_back(std::move(i));
    }
    for (LineItem &l : items.lines) {
        l.line.translate(0, y);
        page.lines.push_back(l);
    }
    for (TextRun &t : items.texts) {
        t.box.translate(0, y);
        page.texts.push_back(std::move(t));
    }
}

void Engine::openPage()
{
    const PageSetup &setup = d.layout.page;
    m_page.emplace();
    m_page->number = ++m_pageCount;
    m_page->size = setup.size;
    // Set before the header is built, so that its handler already sees the new page number.
    m_report.setCurrentPage(m_pageCount);
    m_y = setup.marginTop;
    if (const BandDef *header = m_main->def->band(BandType::PageHeader)) {
        // The page header bypasses emit() and place(), so holds and page breaks do not touch it. A
        // stretched header lowers m_bodyTop and a hidden one takes no room. Page bands use the
        // main run's row even while a sub-report prints.
        if (auto fragment = makeBand(*header, *m_main, m_main->cur, {})) {
            append(*fragment, m_y);
            m_y += fragment->height;
        }
    }
    m_bodyTop = m_y;
    const BandDef *footer = m_main->def->band(BandType::PageFooter);
    // Room for the footer is reserved from its declared height and its visibility at this moment;
    // its handler runs later, in closePage().
    const double footerHeight = footer && d.bandOf.at(footer)->visible() ? footer->height : 0;
    m_bodyBottom = setup.size.height() - setup.marginBottom - footerHeight;
}

// Completes the open page, which must exist. The footer is built now, so its calcs show their
// state at the page's end, and its bottom sits on the margin: 297 - 10 - 12 puts a 12 mm footer at
// 275.
void Engine::closePage()
{
    const PageSetup &setup = d.layout.page;
    if (const BandDef *footer = m_main->def->band(BandType::PageFooter)) {
        if (auto fragment = makeBand(*footer, *m_main, m_main->cur, {}))
            append(*fragment, setup.size.height() - setup.marginBottom - fragment->height);
    }
    // The page waits in the queue for nextPage(); with m_page empty, the next place() opens a new
    // one.
    m_finished.push_back(std::move(*m_page));
    m_page.reset();
}

} // namespace report
