#pragma once
#include "ven111/filters.h"

#include <QString>
#include <QStringList>
#include <stdexcept>

// The command line of ven111-report.
struct BatchArguments {
    QString database;          // database file, or a PostgreSQL connection string or URI
    QString user;              // database user of the session
    ven111::Filters filters;
    QString pdf, xlsx, csv, summaryCsv;   // outputs; empty: not written
    // --help or --version: print that and run nothing (no other option checked).
    bool help = false;
    bool version = false;
};

// A command line that cannot run; the message says what to fix.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const noexcept { return m_message; }

private:
    QString m_message;
};

QString usageText();
QString versionText();   // "ven111-report <version>"

// Throws UsageError for a malformed command line and ven111::InvalidFilter
// (with the window's messages) for refused dates.
BatchArguments parseArguments(const QStringList &arguments);
