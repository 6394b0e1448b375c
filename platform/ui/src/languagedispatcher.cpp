/*
 * Holds the active language of the process and announces each change of it. Receivers of
 * languageChanged run after the new number is stored and Qt's own texts have been switched.
 */
#include "ui/languagedispatcher.h"

#include "ui/qttranslations.h"

namespace ui {

LanguageDispatcher &LanguageDispatcher::instance()
{
    static LanguageDispatcher dispatcher;
    return dispatcher;
}

QStringList LanguageDispatcher::languageNames()
{
    return {QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")};
}

QString LanguageDispatcher::languageKey(int language)
{
    switch (language) {
    case Portuguese:
        return QStringLiteral("pt");
    case Spanish:
        return QStringLiteral("es");
    case English:
        return QStringLiteral("en");
    default:
        // Callers test for this empty key to recognise an unknown language number.
        return {};
    }
}

void LanguageDispatcher::setActiveLanguage(int language)
{
    // Setting the same language again emits nothing, so windows are not filled anew.
    if (language == m_active)
        return;
    m_active = language;
    followQtTranslations(language);
    Q_EMIT languageChanged(language);
}

} // namespace ui
