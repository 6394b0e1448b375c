#include "lookup/lookuptexts.h"

#include "ui/languagecomponent.h"
#include "ui/localtext.h"

using namespace Qt::StringLiterals;

// Resources of a static library register only when named from its code.
static void initLookupResources()
{
    Q_INIT_RESOURCE(lookup);
}

namespace lookup {

namespace {

void initResources()
{
    static const bool done = (initLookupResources(), true);
    (void)done;
}

} // namespace

void translateLookup(QWidget *dialog, const QString &ownTable)
{
    initResources();
    ui::LanguageComponent *component = ui::LanguageComponent::attach(dialog, u":/lookup/language/lookup.json"_s);
    if (!ownTable.isEmpty())
        component->addTable(ownTable);
}

QString lookupMessage(const QString &key)
{
    initResources();
    return ui::localText(u":/lookup/language/messages.json"_s, key);
}

} // namespace lookup
