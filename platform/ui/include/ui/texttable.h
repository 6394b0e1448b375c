#pragma once
#include <QList>
#include <QString>

namespace ui {

// A table of texts in the library's languages, kept as data (a JSON file,
// usually a Qt resource):
//   { "texts": [ { "object": "B_Sair", "property": "text",
//                  "pt": "&Sair", "es": "&Salir", "en": "E&xit" }, ... ] }
// "object" names a control by its object name ("" is the window itself);
// "property" is the Qt property that receives the text.
class TextTable {
public:
    struct Entry {
        QString object;
        QString property;
        QString pt, es, en;
        // The text for a language number (1..3); null for any other number.
        QString text(int language) const;
    };

    // Throws std::runtime_error when the file is missing or malformed.
    static TextTable load(const QString &path);

    const QList<Entry> &entries() const { return m_entries; }
    // Adds the entries of another table; an entry for the same object and
    // property replaces the one already here.
    void merge(const TextTable &other);
    // The entry of an object and property, or nullptr.
    const Entry *find(const QString &object, const QString &property) const;

private:
    QList<Entry> m_entries;
};

} // namespace ui
