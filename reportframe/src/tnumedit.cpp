/*
 * A line edit for numbers that holds plain editable text and, while it lacks the focus, paints the
 * value formatted instead. The value is kept as that text: reading parses it, setting writes it
 * back rounded to the current decimals. A key press becomes one character, which passes by
 * reference through the handler and then the filter, sign, separator and decimals steps; a step
 * that refuses the key or uses it up sets it to null, and the later steps skip it. Entering
 * rewrites and selects the text, and leaving checks the range before the exit signals go out.
 */
#include "reportframe/tnumedit.h"

#include "ui/application.h"
#include "ui/beep.h"
#include "ui/focusexit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include <charconv>

namespace {

constexpr QChar ctrlC(3), backspaceKey(8), ctrlV(22), ctrlX(24);
constexpr QChar minus(u'-');

QChar decimalSeparator()
{
    return QLocale().decimalPoint().at(0);
}

bool isAsciiDigit(QChar c)
{
    // QChar::isDigit would also accept digits of other scripts, which ParseText could not narrow
    // to a char.
    return c >= u'0' && c <= u'9';
}

bool isEditCommand(QChar c)
{
    return c == ctrlC || c == backspaceKey || c == ctrlV || c == ctrlX;
}

// The character a key press types, as the edit sees it: Backspace and the
// Ctrl+letter control codes included; null for keys that type nothing
// (arrows, Delete, Home, Enter, Alt accelerators...).
QChar typedCharacter(const QKeyEvent *event)
{
    if (event->key() == Qt::Key_Backspace)
        return backspaceKey;
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (mods == Qt::ControlModifier) {
        // Ctrl+C gives 3 and Ctrl+V gives 22; Ctrl+H gives 8 and so acts as Backspace. Shift is
        // not in the mask, so it changes nothing here.
        if (event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z)
            return QChar(event->key() - Qt::Key_A + 1);
        return {};
    }
    if (mods != Qt::NoModifier)
        return {};
    const QString text = event->text();
    if (text.size() == 1 && text.at(0).isPrint())
        return text.at(0);
    return {};
}

long double normalized(long double value)
{
    return value == 0 ? 0 : value; // no "-0"
}

} // namespace

TNumEdit::TNumEdit(QWidget *parent) : QLineEdit(parent)
{
    QLineEdit::setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The exit event follows the range check, not every focus-out.
    ui::setRaisesOwnExitEvent(this);
}

// Characters other than digits and the first separator are skipped: with a comma as separator,
// "-1.234,5" collects "01234.5" and gives -1234.5. The leading 0 lets an empty text, a lone minus
// or ",5" parse too. A minus counts only as the first character.
long double TNumEdit::ParseText(const QString &text)
{
    const QChar separator = decimalSeparator();
    std::string digits = "0";
    bool haveSeparator = false;
    for (QChar c : text) {
        if (c == separator && !haveSeparator) {
            digits += '.';
            haveSeparator = true;
        } else if (isAsciiDigit(c)) {
            digits += static_cast<char>(c.unicode());
        }
    }
    long double value = 0;
    // from_chars ignores the locale and expects a point, hence the '.' above. A number too large
    // for the type leaves value at 0.
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits != "0" && text.startsWith(minus))
        value = -value;
    return normalized(value);
}

QString TNumEdit::formatFixed(long double value, int decimals)
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(static_cast<double>(normalized(value)), 'f', decimals);
}

QString TNumEdit::formatGrouped(long double value, int decimals)
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(static_cast<double>(normalized(value)), 'f', decimals);
}

long double TNumEdit::GetValue() const
{
    // A text equal to the object name reads as 0; parsed, a name such as Edit1 would give 1.
    if (text() == objectName())
        return 0;
    return ParseText(text());
}

void TNumEdit::SetValue(long double value)
{
    setText(formatFixed(value, m_decimals));
    selectAllIfFocused();
    update();
}

// The rounding is for good: 1.256 cut to two decimals becomes 1.26, and going back to three gives
// 1.260.
void TNumEdit::SetDecimals(int decimals)
{
    const long double value = GetValue();
    // The value is narrowed to 8 bits: unclamped, 300 would wrap to 44.
    m_decimals = static_cast<quint8>(qBound(0, decimals, 255));
    setText(formatFixed(value, m_decimals));
    selectAllIfFocused();
    update();
}

void TNumEdit::SetShowSeparator(bool show)
{
    if (show == m_showSeparator)
        return;
    m_showSeparator = show;
    update();
}

void TNumEdit::setAlignment(Qt::Alignment alignment)
{
    if (alignment == QLineEdit::alignment())
        return;
    QLineEdit::setAlignment(alignment);
    selectAllIfFocused();
    update();
}

QString TNumEdit::paintedText() const
{
    return m_showSeparator ? formatGrouped(GetValue(), m_decimals)
                           : formatFixed(GetValue(), m_decimals);
}

// Returns false for a value outside the range, after calling the handler or, without one, beeping.
// The limits themselves are allowed. Both limits at 0 mean that there is no range.
bool TNumEdit::CheckRange()
{
    if (m_minValue == 0 && m_maxValue == 0)
        return true;
    const long double value = GetValue();
    if (m_minValue <= value && value <= m_maxValue)
        return true;
    if (OnOutOfRange)
        ui::guarded(this, [this] { OnOutOfRange(this); });
    else
        ui::beep();
    selectAll();
    if (hasFocus())
        return false;
    // Called while the focus is moving away: take it back once the move is done.
    QMetaObject::invokeMethod(
        this,
        [this] {
            setFocus(Qt::OtherFocusReason);
            selectAll();
        },
        Qt::QueuedConnection);
    return false;
}

bool TNumEdit::allSelected() const
{
    // An empty text counts as wholly selected.
    return selectedText().size() == text().size();
}

void TNumEdit::selectAllIfFocused()
{
    if (hasFocus())
        selectAll();
}

bool TNumEdit::fitsWidth(const QString &candidate) const
{
    // The edit does not scroll: a character that does not fit is not typed.
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, this)
                               .marginsRemoved(textMargins());
    constexpr int horizontalMargin = 2; // QLineEdit's own, each side
    constexpr int caretWidth = 1;
    return fontMetrics().horizontalAdvance(candidate)
        <= contents.width() - 2 * horizontalMargin - caretWidth;
}

void TNumEdit::refuse(QChar &key)
{
    key = QChar();
    ui::beep();
}

// Decides whether the character may be typed at all; a null key on return means refused. Comma and
// point both become the locale's separator.
void TNumEdit::FilterKey(QChar &key)
{
    const QChar separator = decimalSeparator();
    if (key == u',' || key == u'.')
        key = separator;
    if (!(isEditCommand(key) || key == separator || key == minus || isAsciiDigit(key))) {
        refuse(key);
        return;
    }
    // Nothing may be typed in front of the minus sign.
    if (GetValue() < 0 && cursorPosition() == 0 && !hasSelectedText() && key != minus) {
        // This stops Backspace and the clipboard keys at that spot too. A minus gets through
        // because ToggleSign then removes the sign.
        refuse(key);
        return;
    }
    if (key == separator && m_decimals == 0)
        refuse(key);
}

// Minus flips the sign wherever the cursor is: "5,00" with the cursor at 1 becomes "-5,00" with it
// at 2. A value of zero keeps its text, but the key is still used up.
void TNumEdit::ToggleSign(QChar &key)
{
    if (allSelected())
        return; // the minus replaces the selection
    const int position = cursorPosition();
    const int before = text().size();
    const long double value = GetValue();
    if (value > 0)
        setText(minus + text());
    else if (value < 0)
        setText(text().mid(1));
    // setText moves the cursor to the end, so it is put back, shifted by the change in length.
    // Removing the sign with the cursor at 0 would give -1, hence the floor.
    setCursorPosition(qMax(0, position + int(text().size()) - before));
    key = QChar();
}

void TNumEdit::HandleDecimalSeparator(QChar &key)
{
    const QString current = text();
    const qsizetype existing = current.indexOf(key);
    if (allSelected())
        return; // the separator replaces the selection
    if (existing >= 0) {
        // A second separator is not inserted: the cursor moves to just after the existing one.
        setCursorPosition(int(existing) + 1);
        key = QChar();
        return;
    }
    // At most Decimals characters may follow the separator.
    const int position = cursorPosition();
    // With two decimals and the cursor at 2, "12345" is cut to "1234", and the separator inserted
    // later makes "12,34".
    if (position + m_decimals < current.size()) {
        setText(current.left(position + m_decimals));
        setCursorPosition(position);
    }
}

void TNumEdit::LimitDecimals(QChar &key)
{
    const QString current = text();
    const qsizetype separator = current.indexOf(decimalSeparator());
    const int position = cursorPosition();
    if (separator < 0 || position <= separator || hasSelectedText())
        return;
    if (current.size() - separator - 1 < m_decimals)
        return;
    if (position < current.size()) {
        // A digit typed inside a full decimal part pushes the last one out;
        // Backspace and the clipboard keys act as usual there.
        if (isAsciiDigit(key)) {
            // With two decimals and the cursor right after the comma, typing 7 in "1,25" first
            // cuts it to "1,2"; the insertion then gives "1,72".
            setText(current.left(current.size() - 1));
            setCursorPosition(position);
        }
    } else if (key != backspaceKey) {
        // At the end of a full decimal part even the clipboard keys are refused.
        refuse(key);
    }
}

void TNumEdit::keyPressEvent(QKeyEvent *event)
{
    QChar key = typedCharacter(event);
    if (key.isNull()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    // The handler comes before the filters, so a character it puts in key is still checked, and a
    // null one is dropped.
    if (OnKeyPress)
        ui::guarded(this, [&] { OnKeyPress(this, key); });
    // The order matters: FilterKey settles the separator that HandleDecimalSeparator looks for,
    // and LimitDecimals has to see the text as that step leaves it.
    if (!key.isNull())
        FilterKey(key);
    if (key == minus)
        ToggleSign(key);
    if (!key.isNull() && key == decimalSeparator())
        HandleDecimalSeparator(key);
    if (!key.isNull())
        LimitDecimals(key);
    if (key.isNull())
        return;

    if (key == backspaceKey) {
        backspace();
    } else if (key == ctrlC) {
        copy();
    } else if (key == ctrlV) {
        paste();
    } else if (key == ctrlX) {
        cut();
    } else {
        QString candidate = text();
        const int start = hasSelectedText() ? selectionStart() : cursorPosition();
        candidate.replace(start, selectedText().size(), key);
        if (!fitsWidth(candidate)) {
            ui::beep();
            return;
        }
        insert(QString(key));
    }
}

bool TNumEdit::event(QEvent *event)
{
    // The window's menu shortcuts (Ctrl+Z, Ctrl+G...) win over the edit's own
    // bindings for every Ctrl key this control does not type.
    if (event->type() == QEvent::ShortcutOverride) {
        const QChar key = typedCharacter(static_cast<QKeyEvent *>(event));
        // Ignoring the override leaves the key to the window's shortcuts. For the edit commands
        // QLineEdit decides, as for keys that are not control codes.
        if (!key.isNull() && key.unicode() < 32 && !isEditCommand(key)) {
            event->ignore();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void TNumEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Coming back to the window or from a menu is not entering the control
    // (the first focus of a newly shown window is).
    if (m_focusSuspended) {
        m_focusSuspended = false;
        if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
            return;
    }
    m_selectOnClick = event->reason() == Qt::MouseFocusReason;
    setText(formatFixed(GetValue(), m_decimals));
    Q_EMIT entered();
    selectAll();
}

void TNumEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Going to another window or a popup does not leave the control: no range check, no exit
    // event, and focusInEvent will skip the matching entry.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) {
        m_focusSuspended = true;
        return;
    }
    if (!CheckRange())
        return;
    update();
    Q_EMIT exited();
    ui::raiseExitEvent(this);
}

void TNumEdit::mousePressEvent(QMouseEvent *event)
{
    // The press gives the focus before it arrives here: remember whether it did.
    const bool selectAfter = m_selectOnClick;
    m_selectOnClick = false;
    QLineEdit::mousePressEvent(event);
    // QLineEdit's press handling places the cursor and drops the selection made in focusInEvent,
    // so it is made again. Later clicks just place the cursor.
    if (selectAfter && event->button() == Qt::LeftButton)
        selectAll();
}

void TNumEdit::paintEvent(QPaintEvent *event)
{
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);

    const QRect contents = style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, this)
                               .marginsRemoved(textMargins());
    const QString shown = paintedText();
    const QFontMetrics metrics = fontMetrics();
    const int width = metrics.horizontalAdvance(shown);
    constexpr int margin = 2; // QLineEdit's own, so the text does not move on focus
    int x = contents.left() + margin;
    if (alignment() & Qt::AlignRight)
        x = contents.right() - width - margin;
    else if (alignment() & Qt::AlignHCenter)
        x = (contents.left() + contents.right() + 1 - width) / 2;
    // This is the baseline: contents 20 pixels high with a font height of 15 and an ascent of 12
    // put it 3 + 12 = 15 below the top.
    const int y = contents.top() + (contents.height() - metrics.height() + 1) / 2 + metrics.ascent();

    painter.setClipRect(contents);
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(x, y, shown);
}
