#pragma once
#include <QObject>
#include <QString>
#include <QStringList>

namespace db {
class Database;
}
namespace ui {
class LanguageDispatcher;
}
namespace data {
class Localizer;
}

// The library's data module: the one connection "Data_Base" that every query
// names, what runs when the library connects by itself, the language
// dispatcher and the localiser of the grid and date-edit texts.
class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    // Runs DataModuleCreate; a localiser file that cannot be read is reported
    // through the application object and start-up goes on without it.
    // hostFolder: where "traducaodevexpress.ini" is looked for (the host
    // executable's folder unless a caller says otherwise).
    explicit TDataModule_Library(QObject *owner = nullptr,
                                 const QString &hostFolder = hostExecutableFolder());
    ~TDataModule_Library() override;

    db::Database *Database1 = nullptr;
    // The process-wide dispatcher that the windows' language components follow.
    ui::LanguageDispatcher *siLangDispatcher_Main = nullptr;
    data::Localizer *cxLocalizer = nullptr;

    // Makes codigoEmpresa the current company of the database session.
    void SetEmpresa(double codigoEmpresa);
    // Connect-time statements: role, session settings, current company.
    void Database1AfterConnect(db::Database &sender);
    // Loads the localiser file when it exists; throws when it cannot be read.
    void DataModuleCreate();

    static QString hostExecutableFolder();
    static QString localizerFileName();
    // The connection's parameter list before the host sends its own.
    static QStringList designTimeParams();

private:
    QString m_hostFolder;
};

// The one instance, set by the library's start-up and cleared before release.
extern TDataModule_Library *DataModule_Library;
