/*
 * Sets up what the library's queries depend on: the named connection, the statements run after it
 * connects, the active language and the translated control texts. The constructor builds these in
 * order and loads the translation last, under a guard. Later, a connect triggers the role, the
 * session settings and the company, in that order. The control texts are served through a
 * process-wide source that the destructor takes down again.
 */
#include "data/datamodule_library.h"

#include "data/format_settings.h"
#include "data/localizer.h"
#include "data/role_password.h"
#include "database1_params.h"

#include <db/database.h>
#include <db/query.h>
#include <ui/application.h>
#include <ui/controltexts.h>
#include <ui/languagedispatcher.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

using namespace Qt::StringLiterals;

TDataModule_Library *DataModule_Library = nullptr;

namespace {

const QString kSetEmpresa = u"BEGIN NORDA.PKG_NORDA.SET_EMPRESA(:empresa); END;"_s;

// Shared by the connect-time path and SetEmpresa; the query passed in must already name its
// database, and its SQL is replaced.
void runSetEmpresa(db::Query &query, double codigoEmpresa)
{
    query.setSql(kSetEmpresa);
    query.paramByName(u"empresa"_s).setAsFloat(codigoEmpresa);
    query.execSql();
}

} // namespace

TDataModule_Library::TDataModule_Library(QObject *owner, const QString &hostFolder)
    : QObject(owner), m_hostFolder(hostFolder)
{
    setObjectName(u"DataModule_Library"_s);

    Database1 = new db::Database(u"Data_Base"_s, this);
    Database1->setObjectName(u"Database1"_s);
    Database1->setParams(designTimeParams());
    // The hook is set before anyone can open the connection, so the first connect already runs the
    // session statements.
    Database1->afterConnect = [this](db::Database &sender) { Database1AfterConnect(sender); };

    siLangDispatcher_Main = &ui::LanguageDispatcher::instance();
    siLangDispatcher_Main->setActiveLanguage(ui::LanguageDispatcher::Portuguese);

    cxLocalizer = new data::Localizer(this);

    // No exception hook exists yet at this point: the application object's
    // default box reports an unreadable file, and start-up goes on.
    ui::guarded(this, [this] { DataModuleCreate(); });
}

TDataModule_Library::~TDataModule_Library()
{
    // Another instance may have become the global one, so the pointer is cleared just when it
    // refers to this object.
    if (DataModule_Library == this)
        DataModule_Library = nullptr;
    // The localiser is a child object, deleted by the QObject destructor after this body, so it
    // can still be asked here.
    if (cxLocalizer->active())
        ui::clearControlTextSource();
}

void TDataModule_Library::SetEmpresa(double codigoEmpresa)
{
    db::Query query;
    query.setDatabaseName(u"Data_Base"_s);
    runSetEmpresa(query, codigoEmpresa);
}

void TDataModule_Library::Database1AfterConnect(db::Database &sender)
{
    db::Query query;
    query.setDatabaseName(u"Data_Base"_s);
    // The role comes first so that the statements after it run with it enabled. A malformed
    // password setting throws here, before anything is sent.
    query.setSql(data::setRoleStatement(data::rolePassword()));
    query.execSql();
    query.setSql(u"BEGIN NORDA.SET_NLS_PARAMETERS; END;"_s);
    query.execSql();
    // A missing, empty or unreadable parameter falls back to company 1. With a comma as separator,
    // "2" gives 2, but "2.0" is refused and gives 1.
    const double company =
        data::FormatSettings::library().parseNumber(sender.param(u"DEFAULT COMPANY"_s)).value_or(1.0);
    runSetEmpresa(query, company);
}

void TDataModule_Library::DataModuleCreate()
{
    const QString path = QDir(m_hostFolder).filePath(localizerFileName());
    if (!QFileInfo::exists(path))
        return;
    cxLocalizer->loadFromFile(path);
    // Index 1 is the second section of the file. With fewer sections this throws, so the localiser
    // stays inactive and the built-in texts remain in use.
    cxLocalizer->setLanguageIndex(1);
    cxLocalizer->setActive(true);
    // The grids, date edits and message boxes take their texts from it.
    ui::setControlTextSource([localizer = QPointer<data::Localizer>(cxLocalizer)](const QString &identifier,
                                                                                    const QString &builtIn) {
        // The source can outlive the localiser; the QPointer then turns null and the built-in text
        // is returned.
        return localizer ? localizer->text(identifier, builtIn) : builtIn;
    });
}

QString TDataModule_Library::hostExecutableFolder()
{
    // Works before any QCoreApplication exists (start-up may run first).
    const QFileInfo self(u"/proc/self/exe"_s);
    // The link leads to the running executable, whose folder is wanted. Without /proc, Qt's own
    // answer is used.
    if (self.exists())
        return QFileInfo(self.symLinkTarget()).absolutePath();
    return QCoreApplication::applicationDirPath();
}

QString TDataModule_Library::localizerFileName()
{
    return u"traducaodevexpress.ini"_s;
}

QStringList TDataModule_Library::designTimeParams()
{
    return QString::fromUtf8(kDatabase1DesignParams).split(u'\n', Qt::SkipEmptyParts);
}
