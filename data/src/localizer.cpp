/*
 * Reads translated control texts from a sectioned file and looks them up by identifier. Language
 * names and text tables are two parallel lists, so one index selects both. After a load, a
 * language must be chosen and the object made active before lookups give translations; until then
 * the caller's built-in text comes back.
 */
#include "data/localizer.h"

#include <QFile>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace data {

namespace {

[[noreturn]] void unreadable(const QString &path, const QString &reason)
{
    throw std::runtime_error(
        (u"Não foi possível ler o arquivo de tradução \"%1\": %2"_s.arg(path, reason)).toStdString());
}

} // namespace

Localizer::Localizer(QObject *parent) : QObject(parent)
{
    setObjectName(u"cxLocalizer"_s);
}

void Localizer::loadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        unreadable(path, file.errorString());
    // Everything is collected in locals and assigned after the last check, so a failure part way
    // leaves the loaded texts untouched.
    QStringList languages;
    QList<QHash<QString, QString>> texts;
    int lineNumber = 0;
    while (!file.atEnd()) {
        ++lineNumber;
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        // An empty "[]" fails the size test, falls through to the identifier check and is reported
        // as invalid.
        if (line.startsWith(u'[') && line.endsWith(u']') && line.size() > 2) {
            languages << line.mid(1, line.size() - 2).trimmed();
            texts.emplaceBack();
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // The position is -1 without an equals sign and 0 without an identifier. An empty list
        // means that no section has started, so there is no table to fill.
        if (equals <= 0 || texts.isEmpty())
            unreadable(path, u"linha %1 inválida"_s.arg(lineNumber));
        QString value = line.mid(equals + 1).trimmed();
        value.replace(u"\\n"_s, u"\n"_s);
        // Splitting at the first equals sign lets the text contain more of them. A repeated
        // identifier within a section keeps its last text.
        texts.last().insert(line.left(equals).trimmed(), value);
    }
    if (file.error() != QFileDevice::NoError)
        unreadable(path, file.errorString());
    m_languages = languages;
    m_texts = texts;
    // The old index may not fit the new languages, so a choice must be made again after each load.
    m_languageIndex = -1;
}

void Localizer::setLanguageIndex(int index)
{
    if (index < 0 || index >= m_languages.size())
        throw std::runtime_error(
            (u"O arquivo de tradução não tem o idioma de índice %1"_s.arg(index)).toStdString());
    m_languageIndex = index;
}

QString Localizer::text(const QString &identifier, const QString &builtIn) const
{
    if (!m_active || m_languageIndex < 0)
        return builtIn;
    // An identifier missing from the chosen language falls back to the built-in text.
    return m_texts.at(m_languageIndex).value(identifier, builtIn);
}

} // namespace data
