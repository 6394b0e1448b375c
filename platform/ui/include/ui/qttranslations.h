#pragma once

namespace ui {

// Qt's own texts (print, save and message-box dialogs) in the session's
// language, from Qt's translation catalogues (Debian: qt6-translations-l10n):
// Brazilian Portuguese, Spanish, or Qt's English. Only into a QApplication the
// library created itself: a host's own application keeps its texts. Without
// the catalogues Qt's English stays.
void followQtTranslations(int language);

} // namespace ui
