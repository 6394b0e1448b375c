#include "ui/localtext.h"

#include "ui/languagedispatcher.h"
#include "ui/texttable.h"

#include <QHash>

#include <stdexcept>

// Resources of a static library register only when named from its code.
static void initUiTextResources()
{
    Q_INIT_RESOURCE(norda_ui);
}

namespace ui {

QString localText(const QString &tablePath, const QString &key)
{
    // Only the user-interface thread shows texts.
    static QHash<QString, TextTable> tables = (initUiTextResources(), QHash<QString, TextTable>());
    auto table = tables.constFind(tablePath);
    if (table == tables.constEnd())
        table = tables.insert(tablePath, TextTable::load(tablePath));
    const TextTable::Entry *entry = table->find(key, QString());
    if (!entry)
        throw std::runtime_error("No text " + key.toStdString() + " in " + tablePath.toStdString());
    int language = LanguageDispatcher::instance().activeLanguage();
    if (LanguageDispatcher::languageKey(language).isEmpty())
        language = LanguageDispatcher::Portuguese;
    return entry->text(language);
}

} // namespace ui
