#include "ui/languagecomponent.h"

#include "ui/languagedispatcher.h"

#include <QWidget>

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

void LanguageComponent::apply(int language)
{
    if (LanguageDispatcher::languageKey(language).isEmpty())
        return;
    for (const TextTable::Entry &entry : m_table.entries()) {
        QObject *target = entry.object.isEmpty()
            ? static_cast<QObject *>(m_window)
            : m_window->findChild<QObject *>(entry.object);
        if (target)
            target->setProperty(entry.property.toUtf8().constData(), entry.text(language));
    }
}

} // namespace ui
