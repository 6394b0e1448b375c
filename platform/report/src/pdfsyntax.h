#pragma once
#include <QColor>
#include <QString>
#include <charconv>
#include <cmath>
#include <string>

// Appending PDF tokens to a byte string: the content streams of a long report
// are millions of numbers, so numbers are written without locale or printf.
namespace report::pdf {

// A number given in hundredths, written with at most two decimals ("12.5", "-3").
inline void appendHundredths(std::string &out, long long hundredths)
{
    if (hundredths < 0) {
        out += '-';
        hundredths = -hundredths;
    }
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, hundredths / 100).ptr;
    out.append(digits, end);
    const int fraction = int(hundredths % 100);
    if (fraction) {
        out += '.';
        out += char('0' + fraction / 10);
        if (fraction % 10)
            out += char('0' + fraction % 10);
    }
}

inline long long hundredths(double value) { return std::llround(value * 100); }

// A number to two decimals followed by a blank.
inline void appendNumber(std::string &out, double value)
{
    appendHundredths(out, hundredths(value));
    out += ' ';
}

inline void appendInt(std::string &out, long long value)
{
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

inline void appendHex4(std::string &out, unsigned value)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    const char digits[4] = {hex[(value >> 12) & 15], hex[(value >> 8) & 15], hex[(value >> 4) & 15], hex[value & 15]};
    out.append(digits, 4);
}

// "r g b " with three decimals at most (0..1 per channel).
inline void appendColor(std::string &out, const QColor &color)
{
    for (int channel : {color.red(), color.green(), color.blue()}) {
        const int thousandths = (channel * 1000 + 127) / 255;
        if (thousandths == 1000) {
            out += "1 ";
            continue;
        }
        if (thousandths == 0) {
            out += "0 ";
            continue;
        }
        char digits[8];
        const auto end = std::to_chars(digits, digits + sizeof digits, 1000 + thousandths).ptr;
        std::string_view fraction(digits + 1, end);
        while (fraction.back() == '0')
            fraction.remove_suffix(1);
        out += '.';
        out += fraction;
        out += ' ';
    }
}

// A text string as UTF-16BE with its byte order mark, in hex: "<FEFF...>".
inline void appendTextString(std::string &out, const QString &text)
{
    out += "<FEFF";
    for (QChar c : text)
        appendHex4(out, c.unicode());
    out += '>';
}

} // namespace report::pdf
