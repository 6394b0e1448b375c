#pragma once
#include <data/datamodule_library.h>

#include <db/connection.h>
#include <db/database.h>
#include <db/error.h>
#include <db/query.h>

#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>
#include <memory>

// A host database of our own for one test: a copy of a small demo database
// (schema and seeded demo data, built once per test program) and the host's
// connection to it in the process's default session.
class HostDatabase {
public:
    HostDatabase();
    ~HostDatabase();

    const QString &path() const { return m_path; }
    db::Connection *host() const { return m_host; }

    // On the host's connection, as the host would.
    void exec(const QString &sql);
    qint64 count(const QString &sql);   // first column of the first row
    // Rows written by the database session since it was opened.
    int totalChanges() const;

private:
    QTemporaryDir m_dir;
    QString m_path;
    db::Connection *m_host = nullptr;
};

// The host database, a QApplication, and a data module whose "Data_Base"
// has adopted the host's connection (what DBSync leaves behind).
class DataFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    const QString &path() const { return m_database->path(); }
    db::Connection *host() const { return m_database->host(); }
    void exec(const QString &sql) { m_database->exec(sql); }
    qint64 count(const QString &sql) { return m_database->count(sql); }
    int totalChanges() const { return m_database->totalChanges(); }

    std::unique_ptr<HostDatabase> m_database;
    std::unique_ptr<TDataModule_Library> module;
};

// The QApplication a host would have.
void ensureTestApplication();
