#include "copy_sink.h"

#include <QLocale>
#include <QRegularExpression>
#include <libpq-fe.h>
#include <stdexcept>

namespace hostdb {

namespace {

constexpr qsizetype kFlushBytes = 8 << 20;

[[noreturn]] void fail(pg_conn *server, const QString &what)
{
    throw std::runtime_error(what.toStdString() + ": " + PQerrorMessage(server));
}

// COPY's text format: backslash, tab, newline and carriage return escaped.
void appendEscaped(QByteArray &out, std::string_view text)
{
    for (const char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
}

class CopyWriter final : public RowWriter {
public:
    CopyWriter(pg_conn *server, const char *insertSql) : m_server(server)
    {
        static const QRegularExpression insert(
            QStringLiteral("^INSERT INTO (\\w+?)__(\\w+) \\(([^)]*)\\)\\s*VALUES \\((.*)\\)$"),
            QRegularExpression::DotMatchesEverythingOption);
        const auto m = insert.match(QString::fromUtf8(insertSql).simplified());
        if (!m.hasMatch())
            throw std::runtime_error(std::string("cannot copy: ") + insertSql);
        m_table = m.captured(1) + u'.' + m.captured(2);
        for (const QString &c : m.captured(3).split(u','))
            m_columns << c.trimmed();
        // "?" is bound in order; a literal ('J', NULL) is the same on every row.
        for (const QString &item : m.captured(4).split(u',')) {
            const QString v = item.trimmed();
            if (v == u"?") {
                m_slots.push_back(int(m_constants.size()));
                m_constants.emplace_back();
            } else if (v.compare(u"NULL", Qt::CaseInsensitive) == 0) {
                m_constants.emplace_back();
            } else {
                QByteArray literal;
                appendEscaped(literal, v.mid(1, v.size() - 2).toStdString());
                m_constants.push_back(literal);
            }
        }
        m_fixed = m_constants;
        m_values = m_fixed;
    }


    using RowWriter::bind;
    RowWriter &bind(int index, qint64 value) override { return set(index, QByteArray::number(value)); }
    RowWriter &bind(int index, double value) override
    {
        return set(index, QByteArray::number(value, 'g', QLocale::FloatingPointShortest));
    }
    RowWriter &bind(int index, std::string_view utf8Text) override
    {
        QByteArray escaped;
        appendEscaped(escaped, utf8Text);
        return set(index, escaped);
    }
    RowWriter &bindBlob(int index, const QByteArray &bytes) override { return set(index, "\\\\x" + bytes.toHex()); }
    RowWriter &bindNull(int index) override { return set(index, std::nullopt); }

    void run() override
    {
        for (std::size_t i = 0; i < m_values.size(); ++i) {
            if (i)
                m_buffer += '\t';
            m_buffer += m_values[i] ? *m_values[i] : QByteArray("\\N");
        }
        m_buffer += '\n';
        m_values = m_fixed;
        if (m_buffer.size() >= kFlushBytes)
            flush();
    }

    void finish() override { flush(); }

    void flush()
    {
        if (m_buffer.isEmpty())
            return;
        const QByteArray data = std::exchange(m_buffer, {});
        copyRows(m_server, m_table, m_columns, data);
    }

private:
    RowWriter &set(int index, std::optional<QByteArray> value)
    {
        if (index < 1 || index > int(m_slots.size()))
            throw std::runtime_error("bind index out of range for " + m_table.toStdString());
        m_values[std::size_t(m_slots[std::size_t(index - 1)])] = std::move(value);
        return *this;
    }

    pg_conn *m_server;
    QString m_table;
    QStringList m_columns;
    std::vector<int> m_slots;                          // bind index -> column
    std::vector<std::optional<QByteArray>> m_constants;
    std::vector<std::optional<QByteArray>> m_fixed;
    std::vector<std::optional<QByteArray>> m_values;   // the row being bound
    QByteArray m_buffer;
};

} // namespace

void copyRows(pg_conn *server, const QString &table, const QStringList &columns, const QByteArray &data)
{
    const QByteArray sql = QStringLiteral("COPY %1 (%2) FROM STDIN WITH (FREEZE)").arg(table, columns.join(u", ")).toUtf8();
    PGresult *r = PQexec(server, sql.constData());
    const bool ready = PQresultStatus(r) == PGRES_COPY_IN;
    PQclear(r);
    if (!ready)
        fail(server, QStringLiteral("COPY %1").arg(table));
    if (PQputCopyData(server, data.constData(), int(data.size())) != 1 || PQputCopyEnd(server, nullptr) != 1)
        fail(server, QStringLiteral("COPY %1").arg(table));
    bool ok = true;
    while (PGresult *done = PQgetResult(server)) {
        ok = ok && PQresultStatus(done) == PGRES_COMMAND_OK;
        PQclear(done);
    }
    if (!ok)
        fail(server, QStringLiteral("COPY %1").arg(table));
}

CopySink::~CopySink() = default;

std::unique_ptr<RowWriter> CopySink::writer(const char *insertSql)
{
    return std::make_unique<CopyWriter>(m_server, insertSql);
}

} // namespace hostdb
