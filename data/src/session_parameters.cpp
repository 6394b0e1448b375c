/*
 * Takes over connection parameters that were left as rows in a session table, and splits such text
 * into list entries. The rows are read to the end before they are deleted, so each handover can be
 * read once.
 */
#include "data/session_parameters.h"

#include <db/query.h>

#include <QRegularExpression>

using namespace Qt::StringLiterals;

QString LerParametrosSessao()
{
    const QString prefix = u"*BDE*"_s;
    db::Query query;
    query.setDatabaseName(u"data_base"_s);
    query.setSql(u"select * from norda.norda_session where name like '*BDE*%' order by n_value"_s);
    query.open();
    QStringList lines;
    for (query.first(); !query.eof(); query.next()) {
        QString name = query.fieldByName(u"name"_s).asString();
        name.remove(prefix, Qt::CaseSensitive);
        lines << name + u'=' + query.fieldByName(u"c_value"_s).asString();
    }
    query.close();
    query.setSql(u"delete norda.norda_session where name like '*BDE*%'"_s);
    query.execSql();
    return lines.join(u'\n');
}

namespace data {

QStringList splitParameterLines(const QString &text)
{
    // "\r\n" must stay first, or it would count as two breaks with an empty entry between them.
    static const QRegularExpression lineBreak(u"\r\n|\r|\n"_s);
    QStringList lines = text.split(lineBreak);
    // "a\nb\n" splits into "a", "b" and an empty piece, which is dropped here; inner empty lines
    // stay.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace data
