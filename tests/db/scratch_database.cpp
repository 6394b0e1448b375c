/*
 * Makes a throwaway SQLite database through the default session and runs statements on it, with
 * the installed server extension taken out from construction to destruction.
 */
#include "scratch_database.h"
#include "db/session.h"
#include <stdexcept>

using namespace Qt::StringLiterals;

ScratchFile::ScratchFile()
{
    if (!m_dir.isValid())
        throw std::runtime_error("no temporary folder");
    m_saved = db::serverExtension();
    // Cleared before the connection opens, so the file is created without it.
    db::setServerExtension(nullptr);
    db::Connection *c = db::Session::defaultSession().openConnection(u"sqlite"_s, file(), u"tester"_s,
                                                                     db::Session::OpenMode::Create);
    db::Session::defaultSession().closeConnection(c);
}

ScratchFile::~ScratchFile()
{
    db::setServerExtension(m_saved);
}

void ScratchFile::run(const QStringList &statements)
{
    auto &session = db::Session::defaultSession();
    db::Connection *c = session.openConnection(u"sqlite"_s, file(), u"tester"_s);
    try {
        for (const QString &s : statements)
            c->execute(s);
    } catch (...) {
        // The connection must be closed on this path too before the error goes on.
        session.closeConnection(c);
        throw;
    }
    session.closeConnection(c);
}
