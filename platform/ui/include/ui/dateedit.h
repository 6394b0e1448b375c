#pragma once
#include <QDate>
#include <QLineEdit>

class QCalendarWidget;
class QFrame;

namespace ui {

// A date field: masked input "dd/mm/yyyy" without a time part, a drop-down
// calendar (the button at its right end, F4 or Alt+Down) with "Hoje" and
// "Limpar", and a check when the focus leaves it: a text that is no date
// (31/02/2026, a half-typed one) is refused with a message and the focus
// comes back. Unlike QDateEdit it can be empty, which has no date.
class DateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget *parent = nullptr);

    QDate date() const;              // invalid when empty or not a date
    void setDate(const QDate &date); // an invalid date empties the field
    void clearDate();
    bool isBlank() const;            // nothing typed

    void showCalendar();
    QCalendarWidget *calendar() const { return m_calendar; }   // made on first use

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void checkDate();
    void choose(const QDate &date);

    QFrame *m_popup = nullptr;
    QCalendarWidget *m_calendar = nullptr;
};

} // namespace ui
