/*
 * Writes and clears the numbered key lists that queries filter by. An insert first sorts the value
 * into one of three columns and turns it into text, then builds the statement around that column
 * and binds the list number and the text. A delete needs just the list number. Both run through a
 * query of their own on "Data_Base", and nothing is kept between calls.
 */
#include "data/clausula_in.h"

#include "data/currency.h"
#include "data/format_settings.h"

#include <db/query.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

enum class Column { Numero, Data, Caracter };

struct Kind {
    Column column;
    QString text;
};

// The value's column and its text in the library's formatting; throws for the
// kinds a key list cannot hold.
Kind classify(const QVariant &value)
{
    // Numbers and dates go through the shared settings, so fractional numbers carry the regional
    // decimal separator.
    const data::FormatSettings &fmt = data::FormatSettings::library();
    if (value.isValid() && !value.isNull()) {
        switch (value.metaType().id()) {
        case QMetaType::Short:
            return {Column::Numero, QString::number(value.value<short>())};
        case QMetaType::Int:
            return {Column::Numero, QString::number(value.toInt())};
        case QMetaType::UChar:
            return {Column::Numero, QString::number(value.value<uchar>())};
        case QMetaType::Float:
            return {Column::Numero, fmt.formatNumber(value.toFloat())};
        case QMetaType::Double:
            return {Column::Numero, fmt.formatNumber(value.toDouble())};
        case QMetaType::QDateTime:
            return {Column::Data, fmt.formatDateTime(value.toDateTime())};
        case QMetaType::QDate:
            return {Column::Data, fmt.formatDate(value.toDate())};
        case QMetaType::QString:
            return {Column::Caracter, value.toString()};
        case QMetaType::QByteArray:
            return {Column::Caracter, QString::fromUtf8(value.toByteArray())};
        default:
            // The type id of Currency is assigned at run time and cannot be a case label, so it is
            // compared here. An amount of 125000 ten-thousandths becomes 12.5 and, with a comma as
            // separator, the text "12,5".
            if (value.metaType() == QMetaType::fromType<data::Currency>())
                return {Column::Numero, fmt.formatNumber(value.value<data::Currency>().toDouble())};
            break;
        }
    }
    throw std::runtime_error("Tipo de dado inválido!");
}

// The returned piece also closes the column list that the first SQL line opens, so its parenthesis
// must stay.
QString columnLine(Column column)
{
    switch (column) {
    case Column::Numero:
        return u"NUMERO ) "_s;
    case Column::Data:
        return u"DATA )"_s;
    case Column::Caracter:
        break;
    }
    return u"CARACTER ) "_s;
}

} // namespace

void LimparClausulaIn(int chave)
{
    db::Query query;
    query.setDatabaseName(u"Data_Base"_s);
    query.setSql(u"DELETE NORDA.CLAUSULA_IN WHERE CHAVE = :Chave"_s);
    query.paramByName(u"Chave"_s).setAsInteger(chave);
    query.execSql();
}

void InserirClausulaIn(int chave, const QVariant &dados)
{
    // Classifying comes first so that an unsupported kind throws before a query exists.
    const Kind kind = classify(dados);
    db::Query query;
    query.setDatabaseName(u"Data_Base"_s);
    query.setSql(QStringList{u"INSERT INTO NORDA.CLAUSULA_IN ( CHAVE , "_s, columnLine(kind.column),
                             u"VALUES ( :CHAVE , :DADOS )"_s});
    query.paramByName(u"CHAVE"_s).setAsInteger(chave);
    query.paramByName(u"DADOS"_s).setAsString(kind.text);
    query.execSql();
}
