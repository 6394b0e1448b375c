/*
 * Chooses what Enter does by the kind of the focused widget, and tells which key events count as
 * Enter.
 */
#include "reportframe/enterkey.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>

EnterAction handleEnterKey(QWidget *focused)
{
    if (auto *grid = qobject_cast<QTableView *>(focused)) {
        if (QAbstractItemModel *model = grid->model()) {
            const QModelIndex current = grid->currentIndex();
            const int columns = model->columnCount(grid->rootIndex());
            // Wraps within the row: with 3 columns the cell goes 0, 1, 2, then 0 again. With no
            // current cell column() is -1, which gives 0.
            const int next = current.column() < columns - 1 ? current.column() + 1 : 0;
            const int row = current.isValid() ? current.row() : 0;
            if (columns > 0 && model->rowCount(grid->rootIndex()) > 0)
                grid->setCurrentIndex(model->index(row, next, grid->rootIndex()));
        }
        return EnterAction::PassOn;
    }
    // Multi-line editors need Enter for their own line breaks.
    if (qobject_cast<QPlainTextEdit *>(focused) || qobject_cast<QTextEdit *>(focused))
        return EnterAction::PassOn;
    return EnterAction::MoveToNextField;
}

bool isCarriageReturn(const QKeyEvent *event)
{
    // Shift+Enter still counts; Ctrl+Enter and Alt+Enter do not.
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}
