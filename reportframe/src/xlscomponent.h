#pragma once
#include <QObject>
#include <QString>

namespace reportframe {

// The spreadsheet writer component of a print-form window (its "XLS"): the
// workbook lives as long as the window. Each export clears the report sheet
// and appends one more empty sheet to the same workbook, so the n-th export
// of a window saves the report sheet and n empty sheets.
class XlsComponent : public QObject {
    Q_OBJECT
public:
    explicit XlsComponent(QObject *owner);

    // The window's component, created on first use.
    static XlsComponent &of(QObject *window);

    void setFileName(const QString &path) { m_fileName = path; }
    const QString &fileName() const { return m_fileName; }
    void appendSheet() { ++m_emptySheets; }
    int emptySheets() const { return m_emptySheets; }

private:
    QString m_fileName;
    int m_emptySheets = 0;
};

} // namespace reportframe
