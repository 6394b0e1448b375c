/*
 * Reads a JSON table of interface texts and finds them by object and property. Each row of the
 * "texts" array becomes an entry holding three languages, from which Entry::text picks one by
 * number.
 */
#include "ui/texttable.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <stdexcept>

namespace ui {

QString TextTable::Entry::text(int language) const
{
    switch (language) {
    case 1:
        return pt;
    case 2:
        return es;
    case 3:
        return en;
    default:
        // The result is null, not merely empty, so a caller can test isNull and choose another
        // language.
        return {};
    }
}

// Throws when the file cannot be opened, is not valid JSON or has no "texts" array. A field
// missing from a row does not throw: toString gives a null string for it.
TextTable TextTable::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Cannot open the text table " + path.toStdString());
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.object().value(u"texts").isArray())
        throw std::runtime_error("Malformed text table " + path.toStdString());

    TextTable table;
    const QJsonArray rows = document.object().value(u"texts").toArray();
    for (const QJsonValue &row : rows) {
        const QJsonObject o = row.toObject();
        table.m_entries.append({o.value(u"object").toString(), o.value(u"property").toString(),
                                o.value(u"pt").toString(), o.value(u"es").toString(),
                                o.value(u"en").toString()});
    }
    return table;
}

// A later entry replaces the whole earlier one in its place, so a language it lacks is not filled
// in from the old entry. New pairs go to the end.
void TextTable::merge(const TextTable &other)
{
    for (const Entry &entry : other.m_entries) {
        auto same = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry &e) {
            return e.object == entry.object && e.property == entry.property;
        });
        if (same != m_entries.end())
            *same = entry;
        else
            m_entries.append(entry);
    }
}

// The pointer leads into m_entries and holds only until the table changes or goes away. Of
// duplicate rows the first wins; no match gives null.
const TextTable::Entry *TextTable::find(const QString &object, const QString &property) const
{
    for (const Entry &entry : m_entries)
        if (entry.object == object && entry.property == property)
            return &entry;
    return nullptr;
}

} // namespace ui
