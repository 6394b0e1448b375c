/*
 * Copies text character by character, replacing those that could steer a terminal with visible
 * escapes, and stops at a length limit.
 */
#include "terminaltext.h"

namespace caller {

namespace {

bool isBidiControl(char16_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

} // namespace

QString printable(QStringView text, qsizetype maxChars)
{
    QString out;
    out.reserve(std::min(text.size(), maxChars) + 16);
    qsizetype i = 0;
    // The limit counts written characters, escapes included, but the rest is counted in input
    // characters: three line breaks with maxChars 4 give two escapes and "1 more".
    for (; i < text.size() && out.size() < maxChars; ++i) {
        const char16_t c = text[i].unicode();
        switch (c) {
        case u'\\': out += QStringLiteral("\\\\"); continue;
        case u'\n': out += QStringLiteral("\\n"); continue;
        case u'\r': out += QStringLiteral("\\r"); continue;
        case u'\t': out += QStringLiteral("\\t"); continue;
        default: break;
        }
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
            out += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
        else if (isBidiControl(c))
            out += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
        else
            out += QChar(c);
    }
    if (i < text.size())
        out += QStringLiteral("... (%1 more characters)").arg(text.size() - i);
    return out;
}

} // namespace caller
