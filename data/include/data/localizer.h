#pragma once
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

namespace data {

// Texts of the date-edit and message-box controls in the user's language,
// read from the localiser file "traducaodevexpress.ini" next to the host's
// executable. Once active, the data module makes it ui::controlText's source.
//
// File format (UTF-8, INI-like):
//   ; comment            lines starting with ';' or '#' and blank lines are ignored
//   [Português]          a section per language, in the file's order (index 0, 1, ...)
//   date.today=Hoje      identifier of a control text, '=', the text; "\n" in the
//                        text stands for a line break (the identifiers the
//                        controls ask for: ui/controltexts.h)
// Keys before the first section, or lines that are neither a section, a
// comment nor "identifier=text", make the file unreadable.
class Localizer : public QObject {
    Q_OBJECT
public:
    explicit Localizer(QObject *parent = nullptr);

    // Reads every language of the file; throws std::runtime_error naming the
    // file and the line when it cannot be read. Keeps the previous state then.
    void loadFromFile(const QString &path);
    QStringList languages() const { return m_languages; }

    // Throws when there is no language with that index.
    void setLanguageIndex(int index);
    int languageIndex() const { return m_languageIndex; }

    void setActive(bool active) { m_active = active; }
    bool active() const { return m_active; }

    // The text of the selected language while active; otherwise `builtIn`.
    QString text(const QString &identifier, const QString &builtIn) const;

private:
    QStringList m_languages;
    QList<QHash<QString, QString>> m_texts;
    int m_languageIndex = -1;
    bool m_active = false;
};

} // namespace data
