#pragma once
#include "ui/texttable.h"

#include <QObject>

class QWidget;

namespace ui {

// The language component of one window: applies the window's text tables to
// its controls (by object name and property) in the dispatcher's active
// language, now and whenever the language changes. Only the properties named
// in the tables change, so SQL, field names, formats and masks never do.
// A language number outside 1..3 leaves the texts as they are.
// The property "items" of a combo box names its item texts, one per line;
// each item keeps its first text as its data (Qt::UserRole), so code that
// compares a chosen item reads the same value in every language.
class LanguageComponent : public QObject {
    Q_OBJECT
public:
    // Becomes a child of the window; loads the table at tablePath (throws
    // std::runtime_error if it is missing or malformed).
    LanguageComponent(QWidget *window, const QString &tablePath);

    // A derived window adds the table of its own controls.
    void addTable(const QString &tablePath);
    // Adds a table to the window's component, creating the component when
    // the window has none yet; returns the component.
    static LanguageComponent *attach(QWidget *window, const QString &tablePath);
    // Applies the texts of a language to the window.
    void apply(int language);

    const TextTable &table() const { return m_table; }

private:
    QWidget *m_window;
    TextTable m_table;
};

} // namespace ui
