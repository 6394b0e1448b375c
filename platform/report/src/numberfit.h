#pragma once
#include "report/page.h"
#include <QStringView>

namespace report {

// Whether a printed text is a number: digits with grouping and decimal marks,
// a sign or parentheses, a percent sign.
bool readsAsNumber(QStringView text);

// A number never loses a digit. When it is wider than its box its font
// shrinks to fit, down to a floor, keeping its baseline; past the floor it
// runs out of the box on the side away from its alignment. Other texts keep
// their box and are clipped by it. widthMm: the text's width in run.font.
void fitNumber(TextRun &run, double widthMm);

} // namespace report
