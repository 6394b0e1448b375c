/*
 * Turns text in the session's formats into SQL values. The two converters report bad text through
 * their error argument. convertText wraps either of them as an SQL function: it turns a filled
 * error into an SQL error and hands a good value to returnVariant.
 */
#include "session_formats.h"

#include "db/error.h"
#include "db/number_cast.h"

#include <QDateTime>
#include <QLocale>
#include <sqlite3.h>

namespace hostdb {

QVariant numberFromSessionText(const QString &text, QString *error)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    // A comma marks the points as thousands separators: "1.234,5" becomes "1234.5", while "1.234"
    // has no comma and is read as 1.234.
    if (t.contains(u',')) {
        t.remove(u'.');
        t.replace(u',', u'.');
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(t, &ok);
    if (!ok) {
        *error = QStringLiteral("ORA-01722: invalid number");
        return {};
    }
    const auto whole = db::exactInteger(value);
    // "10" gives the integer 10, but "10,0" and "1e1" stay doubles, because the text has a point
    // or an exponent.
    if (whole && !t.contains(u'.') && !t.contains(u'e', Qt::CaseInsensitive))
        return QVariant(*whole);
    return QVariant(value);
}

QVariant dateFromSessionText(const QString &text, QString *error)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    static const QString formats[] = {
        QStringLiteral("dd/MM/yyyy"), QStringLiteral("dd/MM/yyyy HH:mm:ss"), QStringLiteral("dd/MM/yyyy HH:mm"),
        QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy-MM-dd HH:mm:ss"),
    };
    // A format must match the whole text, so a date with a time falls through the date-only entry
    // to a later one.
    for (const QString &format : formats) {
        const QDateTime value = QDateTime::fromString(t, format);
        // "05/03/2024" gives "2024-03-05 00:00:00": a missing time becomes midnight.
        if (value.isValid())
            return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    *error = QStringLiteral("ORA-01861: literal does not match format string");
    return {};
}

namespace {

void returnVariant(sqlite3_context *ctx, const QVariant &v)
{
    if (!v.isValid()) {
        sqlite3_result_null(ctx);
    } else if (v.typeId() == QMetaType::LongLong) {
        sqlite3_result_int64(ctx, v.toLongLong());
    } else if (v.typeId() == QMetaType::Double) {
        sqlite3_result_double(ctx, v.toDouble());
    } else {
        const QByteArray utf8 = v.toString().toUtf8();
        // SQLite must take its own copy, as utf8 is gone when this function returns.
        sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
}

// The converter is a template argument because SQLite takes a plain function pointer, and each
// instance is one.
template <QVariant (*convert)(const QString &, QString *)>
void convertText(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])),
                                           sqlite3_value_bytes(argv[0]));
    QString error;
    const QVariant value = convert(text, &error);
    if (!error.isEmpty()) {
        const QByteArray utf8 = error.toUtf8();
        sqlite3_result_error(ctx, utf8.constData(), int(utf8.size()));
        return;
    }
    returnVariant(ctx, value);
}

} // namespace

void registerSessionFormats(sqlite3 *db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    if (sqlite3_create_function_v2(db, "norda__nls_numero", 1, flags, nullptr,
                                   convertText<numberFromSessionText>, nullptr, nullptr, nullptr) != SQLITE_OK
        || sqlite3_create_function_v2(db, "norda__nls_data", 1, flags, nullptr,
                                      convertText<dateFromSessionText>, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw db::Error(QString::fromUtf8(sqlite3_errmsg(db)));
}

} // namespace hostdb
