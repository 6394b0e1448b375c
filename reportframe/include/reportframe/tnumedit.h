#pragma once
#include <QLineEdit>

#include <functional>

// The library's numeric edit: keeps its value as text while the user types,
// lets only a well-formed number be typed, shows the plain number while it
// has the focus and paints it formatted (thousands grouped if wanted) while
// it has not. Decimal and thousands separators are those of QLocale().
//
// Enter and exit: the signals entered() and exited() (connect them through
// ui::guarded); exited() is raised only when the range check passes, and so
// is the exit handler set with ui::setExitHandler().
class TNumEdit : public QLineEdit {
    Q_OBJECT
    // For window layouts (.ui); the C++ interface works in long double.
    Q_PROPERTY(double Value READ valueAsDouble WRITE setValueAsDouble)
    Q_PROPERTY(int Decimals READ Decimals WRITE SetDecimals)
    Q_PROPERTY(bool ShowSeparator READ ShowSeparator WRITE SetShowSeparator)
    Q_PROPERTY(double MinValue READ minValueAsDouble WRITE setMinValueAsDouble)
    Q_PROPERTY(double MaxValue READ maxValueAsDouble WRITE setMaxValueAsDouble)

public:
    explicit TNumEdit(QWidget *parent = nullptr);

    // Read: the number parsed from the current text (0 when the text is the
    // control's object name, as a layout may leave it). Write: replaces the text.
    long double GetValue() const;
    void SetValue(long double value);

    quint8 Decimals() const { return m_decimals; }
    void SetDecimals(int decimals);

    bool ShowSeparator() const { return m_showSeparator; }
    void SetShowSeparator(bool show);

    // Left, right or centre, for the edit and for the formatted painting.
    // Hides QLineEdit::setAlignment so that layouts set it through here.
    void setAlignment(Qt::Alignment alignment);
    void SetAlignment(Qt::Alignment alignment) { setAlignment(alignment); }

    long double MinValue() const { return m_minValue; }
    long double MaxValue() const { return m_maxValue; }
    void SetMinValue(long double value) { m_minValue = value; }
    void SetMaxValue(long double value) { m_maxValue = value; }

    // Raised with the control when the range check fails; without it, a beep.
    std::function<void(TNumEdit *sender)> OnOutOfRange;
    // Raised for each typed character before the key filter; may change the
    // character or clear it (set it to QChar()).
    std::function<void(TNumEdit *sender, QChar &key)> OnKeyPress;

    // Text to number: digits and the first decimal separator count, anything
    // else is skipped; a leading "-" negates a non-zero number.
    static long double ParseText(const QString &text);
    // The fixed format (no grouping) and the grouped format of a value.
    static QString formatFixed(long double value, int decimals);
    static QString formatGrouped(long double value, int decimals);

    // What the control paints while it does not have the focus.
    QString paintedText() const;

    // MinValue <= value <= MaxValue, or both 0. On failure: OnOutOfRange or
    // a beep, all text selected, focus back in the control.
    bool CheckRange();

Q_SIGNALS:
    void entered();
    void exited();

protected:
    bool event(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The key filter's steps, each on the character as the previous one left
    // it; a null character means consumed or refused.
    void FilterKey(QChar &key);
    void ToggleSign(QChar &key);
    void HandleDecimalSeparator(QChar &key);
    void LimitDecimals(QChar &key);
    void refuse(QChar &key);

    bool allSelected() const;
    bool fitsWidth(const QString &text) const;
    void selectAllIfFocused();

    double valueAsDouble() const { return static_cast<double>(GetValue()); }
    void setValueAsDouble(double value) { SetValue(value); }
    double minValueAsDouble() const { return static_cast<double>(m_minValue); }
    void setMinValueAsDouble(double value) { m_minValue = value; }
    double maxValueAsDouble() const { return static_cast<double>(m_maxValue); }
    void setMaxValueAsDouble(double value) { m_maxValue = value; }

    quint8 m_decimals = 2;
    bool m_showSeparator = true;
    bool m_selectOnClick = false; // focus came with a mouse press
    bool m_focusSuspended = false; // window or menu took the focus for a while
    long double m_minValue = 0;
    long double m_maxValue = 0;
};
