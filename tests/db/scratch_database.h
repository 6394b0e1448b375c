#pragma once
#include "db/connection.h"
#include "db/server.h"
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A fresh SQLite file, made through the layer itself, with no server
// extension while it lives (the host's routines are not under test here).
class ScratchFile {
public:
    ScratchFile();
    ~ScratchFile();
    ScratchFile(const ScratchFile &) = delete;
    ScratchFile &operator=(const ScratchFile &) = delete;

    // Runs statements on a short-lived connection of the default session.
    void run(const QStringList &statements);
    QString file() const { return m_dir.filePath(QStringLiteral("scratch.db")); }

private:
    QTemporaryDir m_dir;
    db::ServerExtension *m_saved = nullptr;
};

// A scratch file per test.
class ScratchDatabase : public ::testing::Test {
protected:
    void SetUp() override { m_scratch = std::make_unique<ScratchFile>(); }
    void TearDown() override { m_scratch.reset(); }

    void run(const QStringList &statements) { m_scratch->run(statements); }
    QString file() const { return m_scratch->file(); }

private:
    std::unique_ptr<ScratchFile> m_scratch;
};

// Readable failure messages for Qt strings.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os) { *os << '{' << l.join(u'|').toStdString() << '}'; }
