#include "date_text.h"

using namespace Qt::StringLiterals;

namespace db {

namespace {

bool digitsAt(QStringView s, qsizetype from, qsizetype count)
{
    for (qsizetype i = from; i < from + count; ++i)
        if (i >= s.size() || !s[i].isDigit())
            return false;
    return true;
}

int number(QStringView s, qsizetype from, qsizetype count) { return s.mid(from, count).toInt(); }

std::optional<QDateTime> build(int y, int mo, int d, int h, int mi, int sec)
{
    const QDate date(y, mo, d);
    const QTime time(h, mi, sec);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

} // namespace

QString canonicalDateText(const QDateTime &value)
{
    return value.toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

bool isCanonicalDateText(QStringView s)
{
    return s.size() == 19 && digitsAt(s, 0, 4) && s[4] == u'-' && digitsAt(s, 5, 2) && s[7] == u'-'
           && digitsAt(s, 8, 2) && s[10] == u' ' && digitsAt(s, 11, 2) && s[13] == u':' && digitsAt(s, 14, 2)
           && s[16] == u':' && digitsAt(s, 17, 2);
}

std::optional<QDateTime> parseDateText(QStringView s)
{
    s = s.trimmed();
    auto timeAt = [&](qsizetype at, int &h, int &mi, int &sec) {
        if (s.size() == at)
            return true;
        if (s.size() < at + 6 || (s[at] != u' ' && s[at] != u'T') || !digitsAt(s, at + 1, 2) || s[at + 3] != u':'
            || !digitsAt(s, at + 4, 2))
            return false;
        h = number(s, at + 1, 2);
        mi = number(s, at + 4, 2);
        if (s.size() == at + 6)
            return true;
        if (s.size() < at + 9 || s[at + 6] != u':' || !digitsAt(s, at + 7, 2))
            return false;
        sec = number(s, at + 7, 2);
        // fractions of a second are dropped, as Oracle DATE has none
        return s.size() == at + 9 || (s[at + 9] == u'.' && digitsAt(s, at + 10, s.size() - at - 10));
    };
    int h = 0, mi = 0, sec = 0;
    if (s.size() >= 10 && digitsAt(s, 0, 4) && s[4] == u'-' && digitsAt(s, 5, 2) && s[7] == u'-' && digitsAt(s, 8, 2)) {
        if (!timeAt(10, h, mi, sec))
            return std::nullopt;
        return build(number(s, 0, 4), number(s, 5, 2), number(s, 8, 2), h, mi, sec);
    }
    if (s.size() >= 10 && digitsAt(s, 0, 2) && s[2] == u'/' && digitsAt(s, 3, 2) && s[5] == u'/' && digitsAt(s, 6, 4)) {
        if (!timeAt(10, h, mi, sec))
            return std::nullopt;
        return build(number(s, 6, 4), number(s, 3, 2), number(s, 0, 2), h, mi, sec);
    }
    return std::nullopt;
}

} // namespace db
