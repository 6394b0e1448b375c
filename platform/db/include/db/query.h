#pragma once
#include "db/export.h"
#include "db/field.h"
#include <QDate>
#include <QObject>
#include <QStringList>
#include <memory>
#include <vector>

namespace db {

class Database;
class Query;

// A result column; its value is the one of the query's current row.
// Its type comes from the declared column type: INT... -> Integer; NUMBER,
// NUMERIC, DECIMAL, REAL, FLOAT, DOUBLE -> Float; DATE, TIME... -> DateTime;
// CHAR, TEXT, CLOB -> String; BLOB, RAW -> Blob. An expression has no declared
// type and is typed by its values in the first rows read at open, as Oracle
// types it: any number -> Float (NUMBER); text that is all in the stored date
// form 'YYYY-MM-DD HH:MM:SS' -> DateTime; other text -> String; bytes -> Blob;
// only NULLs -> String.
class NORDADB_API Field {
public:
    const QString &fieldName() const { return m_name; }
    // Title shown to users (grid headers, spreadsheet header row).
    const QString &displayName() const { return m_name; }
    int index() const { return m_index; }
    FieldType dataType() const { return m_type; }
    Value current() const;
    bool isNull() const { return current().isNull(); }
    QVariant value() const { return current().value(); }
    QString asString() const { return current().asString(); }
    double asFloat() const { return current().asFloat(); }
    qint64 asInteger() const { return current().asInteger(); }
    QDateTime asDateTime() const { return current().asDateTime(); }
    QByteArray asBytes() const { return current().asBytes(); }
    QString displayText() const { return current().displayText(); }

private:
    friend class Query;
    const Query *m_query = nullptr;
    QString m_name;
    int m_index = 0;
    FieldType m_type = FieldType::Unknown;
};

// A named statement parameter. One Param serves every occurrence of its name.
class NORDADB_API Param : public Value {
public:
    explicit Param(QString name) : m_name(std::move(name)) {}
    const QString &name() const { return m_name; }
    bool isBound() const { return m_bound; }
    void setAsFloat(double v);
    void setAsInteger(qint64 v);
    void setAsString(const QString &v);   // '' binds as NULL, as in Oracle
    void setAsDate(const QDate &v);       // midnight of that day
    void setAsDateTime(const QDateTime &v);
    void setValue(FieldType type, const QVariant &v);
    void clear();                         // NULL, still bound
    void assign(const Param &other);      // value, type and binding state

private:
    QString m_name;
    bool m_bound = false;
};

// A statement on a database alias with a cached, forward-filled result set.
// Rows are fetched from the database as navigation or a model needs them;
// recordCount() and last() fetch the rest.
class NORDADB_API Query : public QObject {
    Q_OBJECT
public:
    explicit Query(QObject *parent = nullptr);
    ~Query() override;

    QString databaseName() const;                 // alias, default "Data_Base"
    void setDatabaseName(const QString &alias);

    // The statement as lines; changing it closes the query and re-reads the
    // parameter names (values of names that stay are kept).
    QStringList sql() const;
    void setSql(const QStringList &lines);
    void setSql(const QString &text);             // split at line breaks
    void addSql(const QString &line);
    void clearSql();
    QString sqlText() const;                      // lines joined with "\n"

    std::vector<Param> &params();
    Param &paramByName(const QString &name);      // without regard to case; throws
    Param *findParam(const QString &name);

    void open();        // throws db::Error; connects the alias's database if needed
    // Opens on rows the caller computed (a result derived from another
    // query's rows, without running a statement again): one name and type per
    // column, each row one value per column. The statement and its parameters
    // stay as they are.
    struct Column {
        QString name;
        FieldType type = FieldType::Unknown;
    };
    void openRows(const std::vector<Column> &columns, std::vector<std::vector<QVariant>> rows);
    void execSql();     // statement without result set
    void close();
    bool active() const;
    int rowsAffected() const;

    // Navigation over the cached result set (1-based record numbers).
    bool isEmpty();
    bool eof() const;
    bool bof() const;
    void first();
    void next();
    void prior();
    void last();
    int recNo() const;
    void setRecNo(int recNo);
    int recordCount();

    int fieldCount() const;
    Field &field(int index);
    const Field &field(int index) const;
    Field *findField(const QString &name);        // without regard to case
    Field &fieldByName(const QString &name);      // throws "Field 'X' not found"

    // Direct access for models (0-based rows); fetches on demand.
    int fetchedRowCount() const;
    bool allFetched() const;
    int fetchMore(int rows);                      // returns rows added
    Value valueAt(int row, int column) const;
    // Local edit of the cache only (check-box columns); nothing is written back.
    void setLocalValue(int row, int column, const QVariant &value);

Q_SIGNALS:
    void opened();
    void closed();

private:
    friend class Field;
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace db
