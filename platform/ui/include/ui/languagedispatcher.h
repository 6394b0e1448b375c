#pragma once
#include <QObject>
#include <QString>
#include <QStringList>

namespace ui {

// Switches the captions of every window between the library's languages.
// Windows listen through their LanguageComponent.
class LanguageDispatcher : public QObject {
    Q_OBJECT
public:
    enum Language { Portuguese = 1, Spanish = 2, English = 3 };

    // The process-wide dispatcher (the data module's main dispatcher).
    static LanguageDispatcher &instance();

    // "Portuguese", "Spanish", "English", in the order of their numbers.
    static QStringList languageNames();
    // Column key of a language in the text tables ("pt", "es", "en"); empty
    // for a number outside 1..3.
    static QString languageKey(int language);

    int activeLanguage() const { return m_active; }
    // Accepts any number unchecked, as the host may send one we do not know;
    // windows keep their current texts for such a number.
    void setActiveLanguage(int language);

Q_SIGNALS:
    void languageChanged(int language);

private:
    LanguageDispatcher() = default;
    int m_active = Portuguese;
};

} // namespace ui
