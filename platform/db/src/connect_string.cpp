#include "connect_string.h"
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <libpq-fe.h>

using namespace Qt::StringLiterals;

namespace db {

namespace {

const QSet<QString> &libpqKeywords()
{
    static const QSet<QString> keywords = [] {
        QSet<QString> all;
        if (PQconninfoOption *defaults = PQconndefaults()) {
            for (const PQconninfoOption *o = defaults; o->keyword; ++o)
                all.insert(QString::fromUtf8(o->keyword));
            PQconninfoFree(defaults);
        }
        return all;
    }();
    return keywords;
}

// libpq's reading of the text; empty when it cannot read it (`why` says why).
QString parsedPassword(const QString &text, QString *why = nullptr, bool *parsed = nullptr)
{
    char *error = nullptr;
    PQconninfoOption *options = PQconninfoParse(text.toUtf8().constData(), &error);
    if (why && error)
        *why = QString::fromUtf8(error).trimmed();
    PQfreemem(error);
    if (parsed)
        *parsed = options != nullptr;
    QString password;
    if (options) {
        for (const PQconninfoOption *o = options; o->keyword; ++o)
            if (qstrcmp(o->keyword, "password") == 0 && o->val)
                password = QString::fromUtf8(o->val);
        PQconninfoFree(options);
    }
    return password;
}

// Every password the text may hold, also where libpq cannot read it.
QStringList passwordsIn(const QString &text)
{
    QStringList found{parsedPassword(text)};
    // postgresql://user:password@host
    static const QRegularExpression userInfo(u"^\\s*postgres(?:ql)?://[^@/?#:]*:([^@/?#]*)@"_s,
                                             QRegularExpression::CaseInsensitiveOption);
    // ?password=... in a URI, password=... or password = '...' in pairs
    static const QRegularExpression uriParameter(u"[?&]password=([^&#]*)"_s, QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression pair(u"password\\s*=\\s*('(?:[^'\\\\]|\\\\.)*'?|\\S+)"_s,
                                         QRegularExpression::CaseInsensitiveOption);
    if (const auto m = userInfo.match(text); m.hasMatch())
        found << m.captured(1);
    for (const auto &expression : {uriParameter, pair})
        for (auto it = expression.globalMatch(text); it.hasNext();)
            found << it.next().captured(1);
    QStringList spellings;
    for (const QString &secret : std::as_const(found)) {
        if (secret.isEmpty())
            continue;
        spellings << secret << QUrl::fromPercentEncoding(secret.toUtf8());
        if (secret.size() >= 2 && secret.startsWith(u'\'') && secret.endsWith(u'\''))
            spellings << secret.mid(1, secret.size() - 2);
    }
    spellings.removeAll(QString());
    // Longest first: a password that holds another is masked whole.
    std::sort(spellings.begin(), spellings.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    return spellings;
}

} // namespace

QString maskPasswords(const QString &message, const QString &connectString)
{
    QString masked = message;
    for (const QString &secret : passwordsIn(connectString))
        masked.replace(secret, u"****"_s);
    return masked;
}

bool isLibpqKeywordString(const QString &text)
{
    if (!text.contains(u'='))
        return false;
    bool parsed = false;
    parsedPassword(text, nullptr, &parsed);
    return parsed;
}

QString malformedKeywordString(const QString &text)
{
    static const QRegularExpression key(u"(?:^|\\s)([A-Za-z_]+)\\s*="_s);
    bool attempt = false;
    for (auto it = key.globalMatch(text); it.hasNext() && !attempt;)
        attempt = libpqKeywords().contains(it.next().captured(1));
    if (!attempt)
        return {};
    QString why;
    bool parsed = false;
    parsedPassword(text, &why, &parsed);
    if (parsed)
        return {};
    return maskPasswords(why.isEmpty() ? u"libpq cannot read it"_s : why, text);
}

} // namespace db
