#include "scratch_database.h"
#include "db/session.h"

using namespace Qt::StringLiterals;

void ScratchDatabase::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    m_saved = db::serverExtension();
    db::setServerExtension(nullptr);
    db::Connection *c = db::Session::defaultSession().openConnection(u"sqlite"_s, file(), u"tester"_s,
                                                                     db::Session::OpenMode::Create);
    db::Session::defaultSession().closeConnection(c);
}

void ScratchDatabase::TearDown()
{
    db::setServerExtension(m_saved);
}

void ScratchDatabase::run(const QStringList &statements)
{
    auto &session = db::Session::defaultSession();
    db::Connection *c = session.openConnection(u"sqlite"_s, file(), u"tester"_s);
    try {
        for (const QString &s : statements)
            c->execute(s);
    } catch (...) {
        session.closeConnection(c);
        throw;
    }
    session.closeConnection(c);
}
