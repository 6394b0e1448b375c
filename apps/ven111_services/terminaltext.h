#pragma once
// Text that came from a server, made safe to print on a terminal: it can
// neither move the cursor, rewrite a line, reorder what follows nor flood the
// screen. Control characters (line breaks included), C1 controls and the
// bidirectional formatting characters are written as escapes (\n, \x1b,
// \u202e; a backslash as \\), and a long text is cut with a note of how much
// was left out.

#include <QString>

namespace caller {

constexpr qsizetype maxPrintedChars = 4000;

QString printable(QStringView text, qsizetype maxChars = maxPrintedChars);

} // namespace caller
