/*
 * Offers the default session's connections to C callers as opaque handles. A handle is the
 * connection's own address and is checked with the session before use. Exceptions from opening and
 * executing become a null handle or -1, and their text is kept for nordadb_last_error: failed
 * opens in one shared slot, failed statements per handle. The mutex guards these texts only;
 * statements run outside it.
 */
#include "nordadb.h"
#include "db/connection.h"
#include "db/error.h"
#include "db/session.h"
#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <map>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

std::mutex g_mutex;
QByteArray g_openError;                              // last failed open
std::map<const nordadb_handle *, QByteArray> g_errors; // last error per handle

db::Connection *connectionOf(nordadb_handle *handle)
{
    auto *c = reinterpret_cast<db::Connection *>(handle);
    return db::Session::defaultSession().owns(c) ? c : nullptr;
}

// Text from the host must be UTF-8: anything else would be stored with its
// bytes silently replaced (a Latin-1 "São Paulo" as "S\uFFFDo Paulo").
QString text(const char *s)
{
    if (!s)
        return {};
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Assigning to a QString runs the decoding, so hasError() has to be asked afterwards.
    // Stateless makes a sequence cut off at the end an error too.
    QString decoded = decoder(QByteArrayView(s));
    if (decoder.hasError())
        throw db::Error(u"ORA-29275: partial multibyte character (the text is not valid UTF-8)"_s, 29275);
    return decoded;
}

nordadb_handle *open(const char *driver, const char *file, const char *user, db::Session::OpenMode mode)
{
    QByteArray error;
    try {
        const QString target = text(file);
        const QString chosen = driver && *driver ? text(driver) : db::driverForConnectString(target);
        db::Connection *c = db::Session::defaultSession().openConnection(chosen, target, text(user), mode);
        std::lock_guard lock(g_mutex);
        g_openError.clear();
        return reinterpret_cast<nordadb_handle *>(c);
    } catch (const db::Error &e) {
        error = e.message().toUtf8();
    } catch (const std::exception &e) {
        error = e.what();
    } catch (...) {
        error = "unknown error";
    }
    // The lock taken inside the try is released by now, so taking it again cannot deadlock.
    std::lock_guard lock(g_mutex);
    g_openError = error;
    return nullptr;
}

} // namespace

extern "C" {

nordadb_handle *nordadb_open(const char *driver, const char *connect_string, const char *user)
{
    return open(driver, connect_string, user, db::Session::OpenMode::Existing);
}

nordadb_handle *nordadb_create(const char *driver, const char *connect_string, const char *user)
{
    return open(driver, connect_string, user, db::Session::OpenMode::Create);
}

int nordadb_exec(nordadb_handle *handle, const char *sql)
{
    QByteArray error;
    db::Connection *c = connectionOf(handle);
    if (!c) {
        std::lock_guard lock(g_mutex);
        // An unowned handle gets no entry in g_errors; this text is read by passing a null handle.
        g_openError = "ORA-03114: not connected to ORACLE";
        return -1;
    }
    try {
        c->execute(text(sql));
        std::lock_guard lock(g_mutex);
        g_errors.erase(handle);
        return 0;
    } catch (const db::Error &e) {
        error = e.message().toUtf8();
    } catch (const std::exception &e) {
        error = e.what();
    } catch (...) {
        error = "unknown error";
    }
    std::lock_guard lock(g_mutex);
    g_errors[handle] = error;
    return -1;
}

// The returned pointer belongs to the stored text: the next change to that entry ends its life, so
// a caller copies it first.
const char *nordadb_last_error(nordadb_handle *handle)
{
    std::lock_guard lock(g_mutex);
    if (!handle)
        return g_openError.constData();
    const auto it = g_errors.find(handle);
    return it == g_errors.end() ? "" : it->second.constData();
}

void nordadb_close(nordadb_handle *handle)
{
    if (db::Connection *c = connectionOf(handle))
        db::Session::defaultSession().closeConnection(c);
    std::lock_guard lock(g_mutex);
    // Dropped with the handle, since a later connection may get the same address and would inherit
    // the old error.
    g_errors.erase(handle);
}

} // extern "C"
