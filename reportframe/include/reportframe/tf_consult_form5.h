#pragma once
#include "reportframe/tf_single_form5.h"
#include "ui_tf_consult_form5.h"

#include <QPrinter>

class QPrintDialog;
class QTableView;

// The base of consultation windows (a query shown in a data grid): search,
// details and print buttons on the tool bar, a search hook that first
// settles the focused field, and sorting by a click on a column title, which
// rewrites the sort part of the grid's query (see reportframe/titlesort.h).
// Controls are public members named as in forms/tf_consult_form5.ui.
class TF_Consult_Form5 : public TF_Single_Form5, public Ui::TF_Consult_Form5 {
    Q_OBJECT
public:
    explicit TF_Consult_Form5(QWidget *parent = nullptr);

    // Takes the focus away from the focused control so that its exit handling
    // runs; nothing else. A derived window calls it first, then searches.
    virtual void B_LocalizaClick(QObject *sender);

    // Sorts the grid's query by the field of the clicked column and reopens
    // it. The grid's model is a reportframe::QueryTableModel. The hourglass
    // shows meanwhile; a query that does not open throws (db::Error).
    void CliqueTitulo(QTableView *grid, int column);
    // Binds the grid's title clicks to CliqueTitulo.
    void bindTitleSort(QTableView *grid);

    // Default options; created on first use.
    QPrintDialog *PrintDialog1();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPrinter m_printer;
    QPrintDialog *m_printDialog = nullptr;
};
