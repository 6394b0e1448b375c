/*
 * Makes a number that is too wide readable in full, first by a smaller font and then by a larger
 * box. fitNumber() changes the run in place and leaves texts that readsAsNumber() turns down
 * untouched.
 */
#include "numberfit.h"
#include "textmetrics.h"
#include <algorithm>
#include <cmath>

namespace report {

namespace {
constexpr double kFloorPointSize = 5;      // pt: smallest size a number shrinks to...
constexpr double kFloorFraction = 0.6;     // ...and never below this share of its design size
constexpr double kSizeStep = 0.25;         // pt: shrunk sizes come in steps, so few faces are made
constexpr double kToleranceMm = 1e-3;

bool isNumberMark(QChar c)
{
    // The last two are the no-break space and the narrow no-break space, which some locales use
    // for grouping.
    switch (c.unicode()) {
    case u'.': case u',': case u' ': case u'\'': case 0x00A0: case 0x202F:
        return true;
    default:
        return false;
    }
}
} // namespace

bool readsAsNumber(QStringView text)
{
    text = text.trimmed();
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == u'-' || text[i] == u'+' || text[i] == QChar(0x2212) || text[i] == u'('))
        ++i;
    bool digits = false;
    for (; i < n && (text[i].isDigit() || isNumberMark(text[i])); ++i)
        digits = digits || text[i].isDigit();
    if (i < n && text[i] == u')')
        ++i;
    if (i < n && text[i] == u'%')
        ++i;
    // Needs a digit and nothing left over: "-" and "12 kg" both fail.
    return digits && i == n;
}

void fitNumber(TextRun &run, double widthMm)
{
    const double boxWidth = run.box.width();
    if (widthMm <= boxWidth + kToleranceMm || !readsAsNumber(run.text))
        return;
    const double design = run.font.pointSize;
    // A design size of 10 gives 6, 6 gives 5, and 4 stays 4, so the floor never enlarges a font.
    const double floor = std::min(design, std::max(kFloorPointSize, design * kFloorFraction));
    // Rounds down to a step: size 10 with 23 mm of text in a 20 mm box gives 8.69, then 8.5.
    const double fitting = std::floor(design * boxWidth / widthMm / kSizeStep) * kSizeStep;
    if (fitting < design) {
        FontStyle smaller = run.font;
        smaller.pointSize = std::max(floor, fitting);
        const FontFace &before = FontCache::face(run.font);
        const FontFace &after = FontCache::face(smaller);
        run.box.translate(0, (before.ascent() - after.ascent()) * kMmPerPt);   // same baseline
        // Measured again because the floor may have stopped the shrinking too early.
        widthMm = after.width(run.text) * kMmPerPt;
        run.font = smaller;
    }
    if (widthMm <= boxWidth + kToleranceMm)
        return;
    // The aligned edge stays put; centred text 26 mm wide in a 20 mm box gains 3 mm on either
    // side.
    switch (run.align) {
    case Align::Right:
        run.box.setLeft(run.box.right() - widthMm);
        break;
    case Align::Left:
        run.box.setWidth(widthMm);
        break;
    case Align::Center:
        run.box.adjust(-(widthMm - boxWidth) / 2, 0, (widthMm - boxWidth) / 2, 0);
        break;
    }
}

} // namespace report
