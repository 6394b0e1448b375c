#pragma once
#include "db/connection.h"
#include "db/server.h"
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A fresh SQLite file per test, made through the layer itself, with the
// server extension that the test chooses (none by default: the host's
// routines are not under test here).
class ScratchDatabase : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs statements on a short-lived connection of the default session.
    void run(const QStringList &statements);
    QString file() const { return m_dir.filePath(QStringLiteral("scratch.db")); }

private:
    QTemporaryDir m_dir;
    db::ServerExtension *m_saved = nullptr;
};

// Readable failure messages for Qt strings.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os) { *os << '{' << l.join(u'|').toStdString() << '}'; }
