/*
 * Puts the texts of a table into a window and its child objects, and does so again whenever the
 * active language changes. The component is a child of its window, so attach can find an existing
 * one and merge a further table into it instead of creating a second. Construction, addTable and
 * the languageChanged signal all lead to apply, which walks the merged entries and sets one
 * property for each.
 */
#include "ui/languagecomponent.h"

#include "ui/languagedispatcher.h"

#include <QComboBox>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace ui {

LanguageComponent::LanguageComponent(QWidget *window, const QString &tablePath)
    : QObject(window), m_window(window), m_table(TextTable::load(tablePath))
{
    setObjectName(QStringLiteral("LanguageComponent"));
    connect(&LanguageDispatcher::instance(), &LanguageDispatcher::languageChanged, this,
            &LanguageComponent::apply);
    apply(LanguageDispatcher::instance().activeLanguage());
}

void LanguageComponent::addTable(const QString &tablePath)
{
    m_table.merge(TextTable::load(tablePath));
    apply(LanguageDispatcher::instance().activeLanguage());
}

LanguageComponent *LanguageComponent::attach(QWidget *window, const QString &tablePath)
{
    if (auto *component = window->findChild<LanguageComponent *>(QString(), Qt::FindDirectChildrenOnly)) {
        component->addTable(tablePath);
        return component;
    }
    return new LanguageComponent(window, tablePath);
}

namespace {

void setItemTexts(QComboBox *box, const QString &lines)
{
    const QStringList texts = lines.split(u'\n');
    // The shorter list sets the limit: with 3 items and 2 lines the third item keeps its text, and
    // surplus lines are ignored.
    for (int i = 0; i < box->count() && i < texts.size(); ++i) {
        // The first pass keeps the original text as the item's data; later passes find it set and
        // leave it, so the data stays the same in every language.
        if (!box->itemData(i).isValid())
            box->setItemData(i, box->itemText(i));
        box->setItemText(i, texts[i]);
    }
}

} // namespace

void LanguageComponent::apply(int language)
{
    // A number without a language key leaves the window's present texts alone.
    if (LanguageDispatcher::languageKey(language).isEmpty())
        return;
    for (const TextTable::Entry &entry : m_table.entries()) {
        QObject *target = entry.object.isEmpty()
            ? static_cast<QObject *>(m_window)
            : m_window->findChild<QObject *>(entry.object);
        if (!target)
            continue;
        if (auto *box = qobject_cast<QComboBox *>(target); box && entry.property == u"items"_s)
            setItemTexts(box, entry.text(language));
        else
            target->setProperty(entry.property.toUtf8().constData(), entry.text(language));
    }
}

} // namespace ui
