/*
 * Reads a finished PDF back through poppler, so that tests can check what was printed and where on
 * the paper. readPdf fills the struct in one pass, turning points into millimetres. lines() and
 * find() then work on the stored words alone, without the file.
 */
#include "pdftext.h"
#include <poppler-qt6.h>
#include <algorithm>

PdfText readPdf(const QString &path)
{
    PdfText out;
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(path);
    // A file that does not load or is locked gives an empty result with pageCount 0, so callers
    // check the count first.
    if (!doc || doc->isLocked())
        return out;
    out.pageCount = doc->numPages();
    constexpr double mmPerPt = 25.4 / 72;
    for (int i = 0; i < out.pageCount; ++i) {
        std::unique_ptr<Poppler::Page> page = doc->page(i);
        out.pageTexts.push_back(page->text(QRectF()));
        out.pageSizes.push_back(page->pageSizeF() * mmPerPt);
        for (const auto &box : page->textList()) {
            const QRectF r = box->boundingBox();
            out.words.push_back({i + 1, box->text(),
                                 QRectF(r.left() * mmPerPt, r.top() * mmPerPt, r.width() * mmPerPt, r.height() * mmPerPt)});
        }
    }
    return out;
}

std::vector<PdfText::Line> PdfText::lines() const
{
    std::vector<const PdfWord *> sorted;
    for (const PdfWord &w : words)
        sorted.push_back(&w);
    std::stable_sort(sorted.begin(), sorted.end(), [](const PdfWord *a, const PdfWord *b) {
        return a->page != b->page ? a->page < b->page : a->box.top() < b->box.top();
    });
    // Words are measured against the first word of their line, not the previous one, so a line
    // cannot drift down: tops 10.0, 10.4 and 10.8 make two lines, as 10.8 is 0.8 below the first.
    std::vector<std::vector<const PdfWord *>> groups;
    for (const PdfWord *w : sorted) {
        if (!groups.empty() && groups.back().front()->page == w->page
            && w->box.top() - groups.back().front()->box.top() <= 0.5)
            groups.back().push_back(w);
        else
            groups.push_back({w});
    }
    std::vector<Line> out;
    for (auto &group : groups) {
        std::stable_sort(group.begin(), group.end(),
                         [](const PdfWord *a, const PdfWord *b) { return a->box.left() < b->box.left(); });
        Line line {group.front()->page, group.front()->box.top(), {}};
        for (const PdfWord *w : group)
            line.text += (line.text.isEmpty() ? QString() : QStringLiteral(" ")) + w->text;
        out.push_back(line);
    }
    return out;
}

// Matches one whole word; page 0 searches all pages. The pointer leads into words and holds only
// while that vector is unchanged.
const PdfWord *PdfText::find(const QString &text, int page) const
{
    for (const PdfWord &w : words)
        if (w.text == text && (page == 0 || w.page == page))
            return &w;
    return nullptr;
}
