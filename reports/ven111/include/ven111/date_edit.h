#pragma once
#include <QDate>
#include <QLineEdit>

namespace ven111 {

// A date field with masked input "dd/mm/yyyy" and no time part. Unlike
// QDateEdit it can be empty, and an empty or incomplete text has no date.
class DateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget *parent = nullptr);

    QDate date() const;              // invalid when empty or not a date
    void setDate(const QDate &date); // an invalid date empties the field
    void clearDate();
};

} // namespace ven111
