/*
 * Answers small questions about the server and the current company, each with one statement on the
 * shared connection. The company is looked up either by a code the caller passes or by the
 * session's own current company, which the database package supplies. Errors pass through to the
 * caller, except for the logo, where any failure becomes a null image.
 */
#include "data/database_routines.h"

#include <db/query.h>

using namespace Qt::StringLiterals;

namespace {

const QString kAlias = u"Data_Base"_s;

// Works on its own copy of the text and changes a to z alone, so "São João" becomes "SãO JOãO".
QString upperAsciiOnly(QString text)
{
    for (QChar &c : text) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    }
    return text;
}

} // namespace

QDateTime DataServidor()
{
    db::Query query;
    query.setDatabaseName(kAlias);
    query.setSql(u"SELECT SYSDATE \"Data\" FROM DUAL"_s);
    query.open();
    return query.fieldByName(u"Data"_s).asDateTime();
}

QVariant EmpresaPadrao()
{
    db::Query query;
    query.setDatabaseName(kAlias);
    query.setSql(u"select NORDA.PKG_NORDA.Get_Empresa EMPRESA from dual"_s);
    query.open();
    return QVariant(qint32(query.fieldByName(u"EMPRESA"_s).asInteger()));
}

QString NomeDaEmpresa(double codigoEmpresa)
{
    // Codes of 0 or less stand for all companies and return before a query is made.
    if (codigoEmpresa <= 0)
        return u"<Todas>"_s;
    db::Query query;
    query.setDatabaseName(kAlias);
    query.setSql(u"select RAZAO_SOCIAL NOME from NORDA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"_s);
    query.paramByName(u"empresa"_s).setAsFloat(codigoEmpresa);
    query.open();
    if (query.isEmpty())
        return QString();
    return upperAsciiOnly(query.fieldByName(u"NOME"_s).asString());
}

QImage LogotipoEmpresa()
{
    // A missing or broken logo must never stop a report page from printing.
    try {
        db::Query query;
        query.setDatabaseName(kAlias);
        query.setSql(QStringList{u"SELECT LOGOTIPO FROM NORDA_FIS.EMPRESA"_s,
                                 u" WHERE CODIGO_EMPRESA = NORDA.PKG_NORDA.GET_EMPRESA"_s});
        query.open();
        if (query.isEmpty())
            return QImage();
        const db::Field &logo = query.fieldByName(u"LOGOTIPO"_s);
        if (logo.isNull())
            return QImage();
        // The format is fixed to BMP; bytes that do not decode as such give a null image, the same
        // result as a missing logo.
        return QImage::fromData(logo.asBytes(), "BMP");
    } catch (...) {
        return QImage();
    }
}
