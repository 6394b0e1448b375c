#pragma once
#include <QString>

class QWidget;

namespace ui {

// The standard message boxes of the library's windows: titles and button
// captions in the dispatcher's active language (table
// resources/messagebox.json), texts whose CR LF line breaks show as line
// breaks. Each box is modal and returns when the user closes it.
class MessageBox {
public:
    static void information(QWidget *parent, const QString &text);
    static void warning(QWidget *parent, const QString &text);
    static void error(QWidget *parent, const QString &text);
    // Yes/No question ("Confirm"); true for Yes. Closing the box is No.
    static bool question(QWidget *parent, const QString &text);

    // The caption of a box element in the active language: "warning",
    // "error", "information", "confirmation" (titles) and the buttons "ok",
    // "cancel", "yes", "no", "abort", "retry", "ignore", "all", "noToAll",
    // "yesToAll", "help". A language number outside 1..3 reads the first column.
    static QString caption(const QString &item);
};

} // namespace ui
