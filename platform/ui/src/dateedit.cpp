/*
 * Keeps the date only as the masked text of the line edit: reading parses that text and writing
 * formats into it, so no second copy has to be kept in step. The calendar popup is built on first
 * use, and a chosen day and both buttons end in choose(), which writes the date, hides the popup
 * and takes the focus back. Validation hangs on the exit check registered in the constructor; it
 * lets an empty field pass and ends a refused exit with the silent abort.
 */
#include "ui/dateedit.h"

#include "ui/application.h"
#include "ui/controltexts.h"
#include "ui/dateformat.h"
#include "ui/focusexit.h"
#include "ui/languagedispatcher.h"
#include "ui/localtext.h"
#include "ui/messagebox.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

// The drop-down arrow of a combo box, as the button's picture.
QIcon dropDownIcon(const QWidget *owner)
{
    QPixmap picture(12, 12);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    QStyleOption option;
    option.initFrom(owner);
    option.rect = picture.rect();
    owner->style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, &painter, owner);
    return QIcon(picture);
}

// A language number outside the enum also gets Brazilian Portuguese, in line with the column
// localText() falls back to.
QLocale calendarLocale()
{
    switch (LanguageDispatcher::instance().activeLanguage()) {
    case LanguageDispatcher::Spanish:
        return QLocale(QLocale::Spanish, QLocale::Spain);
    case LanguageDispatcher::English:
        return QLocale(QLocale::English, QLocale::UnitedStates);
    default:
        return QLocale(QLocale::Portuguese, QLocale::Brazil);
    }
}

// A control text in the active language, unless a translation file gives its own.
QString dateText(const QString &identifier)
{
    // The built-in text is looked up before the source is asked, so each identifier needs its
    // entry in controls.json even when a translation replaces it; localText() throws otherwise.
    return controlText(identifier, localText(u":/ui/language/controls.json"_s, identifier));
}

} // namespace

DateEdit::DateEdit(QWidget *parent) : QLineEdit(parent)
{
    // Each 9 takes a digit and "_" marks an open place. text() leaves the open places out, so a
    // half-typed 31/02 reads as "31/02/" and does not parse.
    setInputMask(u"99/99/9999;_"_s);
    QAction *dropDown = addAction(dropDownIcon(this), QLineEdit::TrailingPosition);
    dropDown->setObjectName(u"calendarButton"_s);
    connect(dropDown, &QAction::triggered, this, &DateEdit::showCalendar);
    setExitCheck(this, [this] { checkDate(); });
}

QDate DateEdit::date() const
{
    return parseShortDate(text());
}

void DateEdit::setDate(const QDate &date)
{
    // An invalid date formats to an empty string, which is how choose(QDate()) empties the field.
    setText(formatShortDate(date));
}

void DateEdit::clearDate()
{
    clear();
}

bool DateEdit::isBlank() const
{
    // The mask's separators stay in the text of an empty field.
    return text().remove(u'/').trimmed().isEmpty();
}

void DateEdit::checkDate()
{
    if (isBlank() || date().isValid())
        return;
    MessageBox::warning(window(), dateText(u"date.invalid"_s).arg(text()));
    // abort() throws, so the focus and the selection have to be restored before it.
    setFocus(Qt::OtherFocusReason);
    selectAll();
    abort();
}

void DateEdit::showCalendar()
{
    if (!m_popup) {
        // The field owns the popup as its child, and Qt::Popup closes it on a click outside, which
        // leaves the date as it was.
        m_popup = new QFrame(this, Qt::Popup);
        m_popup->setObjectName(u"calendarPopup"_s);
        m_popup->setFrameShape(QFrame::StyledPanel);
        m_calendar = new QCalendarWidget(m_popup);
        m_calendar->setObjectName(u"calendar"_s);
        m_calendar->setGridVisible(true);
        auto *today = new QPushButton(m_popup);
        today->setObjectName(u"calendarToday"_s);
        auto *clear = new QPushButton(m_popup);
        clear->setObjectName(u"calendarClear"_s);
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(today);
        buttons->addStretch();
        buttons->addWidget(clear);
        auto *layout = new QVBoxLayout(m_popup);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->addWidget(m_calendar);
        layout->addLayout(buttons);
        // Both signals may arrive for one choice; the second call only writes the same date again.
        connect(m_calendar, &QCalendarWidget::activated, this, &DateEdit::choose);
        connect(m_calendar, &QCalendarWidget::clicked, this, &DateEdit::choose);
        connect(today, &QPushButton::clicked, this, [this] { choose(QDate::currentDate()); });
        connect(clear, &QPushButton::clicked, this, [this] { choose(QDate()); });
    }
    // The language may have changed since the calendar was last shown.
    m_calendar->setLocale(calendarLocale());
    m_popup->findChild<QPushButton *>(u"calendarToday"_s)->setText(dateText(u"date.today"_s));
    m_popup->findChild<QPushButton *>(u"calendarClear"_s)->setText(dateText(u"date.clear"_s));
    // An empty or unfinished text opens the calendar on today without changing the field.
    m_calendar->setSelectedDate(date().isValid() ? date() : QDate::currentDate());
    m_popup->adjustSize();
    m_popup->move(mapToGlobal(QPoint(0, height())));
    m_popup->show();
    // The exit filter ignores a focus loss with the popup reason, so opening the calendar over a
    // half-typed date does not raise the message.
    m_calendar->setFocus(Qt::PopupFocusReason);
}

void DateEdit::choose(const QDate &chosen)
{
    setDate(chosen);
    m_popup->hide();
    setFocus(Qt::PopupFocusReason);
}

void DateEdit::keyPressEvent(QKeyEvent *event)
{
    const bool altDown = event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier;
    if (event->key() == Qt::Key_F4 || altDown) {
        showCalendar();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace ui
