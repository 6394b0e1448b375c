#pragma once
#include "lookup/searchcondition.h"
#include "lookup/wrappedstatement.h"
#include <QObject>
#include <QVariant>
#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QRadioButton;
class QTableView;

namespace db {
class Query;
}

namespace lookup {

class ResultSetModel;

// The search panel's controls as the engine reads them.
struct SearchControls {
    QComboBox *column = nullptr;       // the column to search in
    QComboBox *comparison = nullptr;   // "Iniciado", "Contendo", "=", ...
    QLineEdit *word = nullptr;
    QRadioButton *upper = nullptr;     // neither checked: compare exactly as typed
    QRadioButton *lower = nullptr;
};

// What every lookup dialog does with its statement and its grid: the query on
// "Data_Base" shown through a lazily fetching model, the wrapped statement,
// the search condition from the panel, the title-click sort, hidden ROWID
// columns, the current row and its values.
class LookupEngine : public QObject {
    Q_OBJECT
public:
    LookupEngine(QTableView *grid, SearchControls controls, QObject *parent = nullptr);
    ~LookupEngine() override;

    db::Query &query() { return *m_query; }
    ResultSetModel &model() { return *m_model; }
    WrappedStatement &statement() { return m_statement; }
    QTableView *grid() const { return m_grid; }

    void setHidesRowIdColumns(bool hides) { m_hidesRowId = hides; }
    // After every opening, each column as wide as its title and the rows
    // fetched so far, the last one taking the rest of the grid's width.
    void setFitsColumnsToContents(bool fits) { m_fitsColumns = fits; }
    // Runs after every opening (the grid's columns are new each time).
    void setAfterOpen(std::function<void()> step) { m_afterOpenStep = std::move(step); }

    // Sends the wrapped statement to the query and opens it; the cursor goes
    // to the first row. On failure the grid is left empty and the error passes on.
    void run();
    // Opens the query as it stands (its statement written by someone else).
    void reopen();
    void close();

    // The panel's search condition line for the chosen column, comparison and case.
    QString conditionLine() const;
    CaseMode caseMode() const;
    // Puts the panel's condition between the markers and runs the statement.
    void search();
    // Sorts by the field shown in a grid column (ascending), keeping the condition.
    void sortByColumn(int column);

    // The query's field names, in field order.
    QStringList fieldNames() const;
    // Index of the last field whose name, in upper case, is `upperName`; -1 if none.
    int lastFieldNamed(const QString &upperName) const;

    // 0, 1 or 2 (two meaning "more than one"), fetching no more than needed.
    int rowCountUpTo2();
    int currentRow() const;
    void setCurrentRow(int row);
    // Value of field `field` (0-based) in the current row; null when the grid is empty.
    QVariant currentValue(int field) const;

private:
    QString comparisonKey() const;
    void fitColumns();
    void openWith(const std::function<void()> &prepare);
    void afterOpen();
    QTableView *m_grid;
    QStringList m_fittedFields;   // the columns fitted last
    SearchControls m_controls;
    std::unique_ptr<db::Query> m_query;
    ResultSetModel *m_model;
    WrappedStatement m_statement;
    bool m_hidesRowId = false;
    bool m_fitsColumns = false;
    std::function<void()> m_afterOpenStep;
};

} // namespace lookup
