/*
 * Loads rows with COPY, using two threads. A CopyWriter parses one INSERT and collects the bound
 * values of a row, and its run() appends them as a line of COPY text; a full buffer goes through
 * CopySink::send() to the queue. The sink's thread takes pieces from there and gives them to
 * copyRows. One mutex guards the queue and the flags, and one condition variable announces their
 * changes. Call finish() on each writer before finish() on the sink, which knows nothing of rows
 * still in a writer's buffer.
 */
#include "copy_sink.h"

#include <QLocale>
#include <QRegularExpression>
#include <libpq-fe.h>
#include <stdexcept>

namespace hostdb {

namespace {

constexpr qsizetype kFlushBytes = 8 << 20;

// Call it before the next libpq command, which would replace the connection's error message.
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

// COPY data for one table, in one statement.
void copyRows(pg_conn *server, const CopySink::Piece &piece)
{
    const QByteArray sql = QStringLiteral("COPY %1 (%2) FROM STDIN WITH (FREEZE)")
                               .arg(piece.table, piece.columns.join(u", "))
                               .toUtf8();
    PGresult *r = PQexec(server, sql.constData());
    const bool ready = PQresultStatus(r) == PGRES_COPY_IN;
    PQclear(r);
    if (!ready)
        fail(server, QStringLiteral("COPY %1").arg(piece.table));
    if (PQputCopyData(server, piece.data.constData(), int(piece.data.size())) != 1 ||
        PQputCopyEnd(server, nullptr) != 1)
        fail(server, QStringLiteral("COPY %1").arg(piece.table));
    bool ok = true;
    // The outcome of the COPY comes only after the end of the data, so a row the server refuses
    // shows up here. Reading on to null leaves the connection ready for the next piece.
    while (PGresult *done = PQgetResult(server)) {
        ok = ok && PQresultStatus(done) == PGRES_COMMAND_OK;
        PQclear(done);
    }
    if (!ok)
        fail(server, QStringLiteral("COPY %1").arg(piece.table));
}

class CopyWriter final : public RowWriter {
public:
    CopyWriter(CopySink &sink, const char *insertSql) : m_sink(sink)
    {
        // The first group is lazy and stops at the first double underscore:
        // norda_ven__pedido_faturado becomes norda_ven.pedido_faturado.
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
            // For (?, 'J', NULL, ?) the slots become 0 and 3, and the constants hold J at 1 and
            // null elsewhere. The list is cut at every comma, so a literal must not contain one.
            const QString v = item.trimmed();
            if (v == u"?") {
                m_slots.push_back(int(m_constants.size()));
                m_constants.emplace_back();
            } else if (v.compare(u"NULL", Qt::CaseInsensitive) == 0) {
                m_constants.emplace_back();
            } else {
                QByteArray literal;
                // Drops the first and last character as the quotes, so a literal other than NULL
                // has to be quoted.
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
    // Two backslashes reach the buffer; COPY turns them into one, leaving the \x that starts
    // bytea's hex form.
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
        // Back to the constants, so a column not bound for the next row becomes NULL instead of
        // keeping this row's value.
        m_values = m_fixed;
        if (m_buffer.size() >= kFlushBytes)
            flush();
    }

    void finish() override { flush(); }

    void flush()
    {
        if (m_buffer.isEmpty())
            return;
        m_sink.send({m_table, m_columns, std::exchange(m_buffer, {})});
    }

private:
    RowWriter &set(int index, std::optional<QByteArray> value)
    {
        if (index < 1 || index > int(m_slots.size()))
            throw std::runtime_error("bind index out of range for " + m_table.toStdString());
        m_values[std::size_t(m_slots[std::size_t(index - 1)])] = std::move(value);
        return *this;
    }

    CopySink &m_sink;
    QString m_table;
    QStringList m_columns;
    std::vector<int> m_slots;                          // bind index -> column
    std::vector<std::optional<QByteArray>> m_constants;
    std::vector<std::optional<QByteArray>> m_fixed;
    std::vector<std::optional<QByteArray>> m_values;   // the row being bound
    QByteArray m_buffer;
};

} // namespace

// The thread may start at once because m_thread is declared last, after the members that run()
// uses.
CopySink::CopySink(pg_conn *server) : m_server(server), m_thread([this] { run(); }) {}

CopySink::~CopySink()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_queue.clear();
    }
    m_changed.notify_all();
    // A COPY under way is not cut short: join() waits until copyRows returns.
    m_thread.join();
}

std::unique_ptr<RowWriter> CopySink::writer(const char *insertSql)
{
    return std::make_unique<CopyWriter>(*this, insertSql);
}

void CopySink::send(Piece piece)
{
    std::unique_lock lock(m_mutex);
    // One piece on its way and one waiting: the generator runs at most
    // that far ahead of the server.
    m_changed.wait(lock, [this] { return m_failure || m_queue.empty(); });
    // The failure stays set, so each later send() or finish() throws it again.
    if (m_failure)
        std::rethrow_exception(m_failure);
    m_queue.push_back(std::move(piece));
    m_changed.notify_all();
}

void CopySink::finish()
{
    std::unique_lock lock(m_mutex);
    // An empty queue is not enough: run() removes a piece before sending it, and m_busy covers
    // that time.
    m_changed.wait(lock, [this] { return m_failure || (m_queue.empty() && !m_busy); });
    if (m_failure)
        std::rethrow_exception(m_failure);
}

void CopySink::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_stopping)
            return;
        Piece piece = std::move(m_queue.front());
        m_queue.pop_front();
        m_busy = true;
        // Unlocked during the COPY, so send() can queue the next piece meanwhile.
        lock.unlock();
        std::exception_ptr failure;
        try {
            copyRows(m_server, piece);
        } catch (...) {
            // An exception leaving the thread would end the process, so it is kept for the
            // caller's thread.
            failure = std::current_exception();
        }
        lock.lock();
        m_busy = false;
        if (failure && !m_failure)
            m_failure = failure;
        m_changed.notify_all();
        // After a failure no further piece is sent; the thread just waits for the destructor.
        if (m_failure)
            m_changed.wait(lock, [this] { return m_stopping; });
    }
}

} // namespace hostdb
