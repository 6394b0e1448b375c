/*
 * Swaps the catalogue for the texts that Qt itself supplies, and does so only where
 * ownsGuiApplication holds.
 */
#include "ui/qttranslations.h"

#include "ui/application.h"
#include "ui/languagedispatcher.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace ui {

void followQtTranslations(int language)
{
    // The translator is a child of the application and dies with it; the pointer then turns null,
    // so a later call does not delete it again.
    static QPointer<QTranslator> installed;
    if (!QCoreApplication::instance() || !Application::instance().ownsGuiApplication())
        return;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    QString catalogue;
    if (language == LanguageDispatcher::Portuguese)
        catalogue = u"qt_pt_BR"_s;
    else if (language == LanguageDispatcher::Spanish)
        catalogue = u"qt_es"_s;
    // English needs no catalogue, as Qt's source texts are English.
    if (catalogue.isEmpty())
        return;
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(catalogue, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
}

} // namespace ui
