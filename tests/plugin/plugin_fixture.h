#pragma once
#include "data_fixture.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

// The host database and a started library (what the first export builds);
// the library is released again after each test.
class PluginFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    const QString &path() const { return m_database->path(); }
    db::Connection *host() const { return m_database->host(); }
    void exec(const QString &sql) { m_database->exec(sql); }
    qint64 count(const QString &sql) { return m_database->count(sql); }
    void writeSessionRow(const QString &name, const QString &value, int order);

    std::unique_ptr<HostDatabase> m_database;
};

// Closes the next message box that comes up and hands back its text.
class MessageBoxCatcher {
public:
    MessageBoxCatcher();
    const QStringList &texts() const { return m_texts; }

private:
    QTimer m_timer;
    QStringList m_texts;
};
