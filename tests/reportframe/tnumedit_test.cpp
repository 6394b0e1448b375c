/*
 * Pins down the numeric edit TNumEdit: how text is read as a number, which keys it accepts, how it
 * differs with and without the focus, and when it refuses to lose it. The default locale is
 * Brazilian Portuguese, so the comma is the decimal sign and the point separates thousands. The
 * fixture shows a window with two edits so that the focus can move between them. Refused keys are
 * observed through ui::beepCount, a running total, so checks compare it with a value taken just
 * before.
 */
#include "reportframe/tnumedit.h"
#include "ui/beep.h"

#include "qtapp.h"

#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(TNumEditParse, ReadsTypedTextAsNumbers)
{
    ensureFormTestApplication();
    struct Case {
        const char *text;
        long double value;
    };
    // Thousands points are dropped, a minus counts only in front, and the first comma is the
    // decimal one while later ones are ignored: "12-3" reads 123 and "1,2,3" reads 1.23. Text
    // without digits reads 0.
    const Case cases[] = {
        {"1.234,56", 1234.56L}, {"-1.234,56", -1234.56L}, {"12-3", 123},  {"1,2,3", 1.23L},
        {"abc", 0},             {"-", 0},                 {"", 0},        {"-0,00", 0},
        {" 7 ", 7},             {"0,5", 0.5L},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(double(TNumEdit::ParseText(QString::fromUtf8(c.text))), double(c.value), 1e-12)
            << c.text;
    // Negative zero compares equal to 0, so only the sign bit can tell them apart.
    EXPECT_FALSE(std::signbit(TNumEdit::ParseText(QStringLiteral("-0"))));
}

// Base classes are constructed before members, so the QApplication exists when the member window
// is built. SetUp runs after the constructor, which would be too late for a QWidget.
class NumEditTest : public ::testing::Test, FormTestApplication {
protected:
    void SetUp() override
    {
        ensureFormTestApplication();
        auto *layout = new QVBoxLayout(&window);
        edit = new TNumEdit(&window);
        edit->setObjectName(QStringLiteral("edtValor"));
        other = new TNumEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        window.resize(300, 100);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Tests start with the focus in edit; those that need it unfocused move the focus to other
        // first.
        edit->setFocus();
    }

    QWidget window;
    TNumEdit *edit = nullptr;
    TNumEdit *other = nullptr;
};

TEST_F(NumEditTest, KeyFilter)
{
    struct Case {
        int decimals;
        const char *text;
        int caret; // -1: all text selected
        const char *keys;
        const char *expected;
        int expectedCaret;
        int beeps;
    };
    const Case cases[] = {
        {2, "12", 2, ".", "12,", 3, 0},         // a point is the decimal comma here
        {2, "3,14", 0, ",", "3,14", 2, 0},      // a second separator moves the caret past the first
        {0, "12", 2, ",", "12", 2, 1},          // no decimals: no separator
        {2, "12345", 2, ",", "12,34", 3, 0},    // at most Decimals digits after it
        {2, "25", 1, "-", "-25", 2, 0},         // sign toggles, caret stays before the 5
        {2, "-25", 2, "-", "25", 1, 0},
        {2, "0", 1, "-", "0", 1, 0},
        {2, "25", -1, "-", "-", 1, 0},          // whole text selected: the minus replaces it
        {2, "-25", 0, "1", "-25", 0, 1},        // nothing in front of the minus sign
        {2, "3,14", 4, "5", "3,14", 4, 1},      // decimal part full at the end
        {2, "3,14", 3, "9", "3,19", 4, 0},      // inside it, the last digit gives way
        {2, "12", 2, "a ", "12", 2, 2},         // letters and blanks are refused
        {2, "", -1, "-5,5", "-5,5", 4, 0},
    };
    for (const Case &c : cases) {
        // The order matters. SetDecimals rewrites the text in the new format, so it precedes the
        // text of the case, and setText moves the caret to the end, so the caret or selection
        // comes last.
        edit->SetDecimals(c.decimals);
        edit->setText(QString::fromUtf8(c.text));
        if (c.caret < 0)
            edit->selectAll();
        else
            edit->setCursorPosition(c.caret);
        const int before = ui::beepCount();
        QTest::keyClicks(edit, QString::fromUtf8(c.keys));
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.expected)) << c.text << " + " << c.keys;
        EXPECT_EQ(edit->cursorPosition(), c.expectedCaret) << c.text << " + " << c.keys;
        // One beep for each refused key: "a " gives two.
        EXPECT_EQ(ui::beepCount() - before, c.beeps) << c.text << " + " << c.keys;
    }
}

TEST_F(NumEditTest, TheTextDoesNotScrollPastTheControlsWidth)
{
    other->setFixedWidth(40);
    other->setFocus();
    other->SetDecimals(0);
    // The first digit replaces whatever the edit holds, so the text consists of typed digits only.
    other->selectAll();
    const int before = ui::beepCount();
    QTest::keyClicks(other, QStringLiteral("12345678901234567890"));
    const int typed = int(other->text().size());
    EXPECT_GT(typed, 0);
    EXPECT_LT(typed, 20);
    // Each digit that does not fit is refused with a beep. If 4 of the 20 fit, there are 16 beeps
    // and the text is "1234".
    EXPECT_EQ(ui::beepCount() - before, 20 - typed);
    EXPECT_EQ(other->text(), QStringLiteral("12345678901234567890").left(typed));
}

TEST_F(NumEditTest, BackspaceAndClipboardKeysInAFullDecimalPart)
{
    edit->setText(QStringLiteral("3,14"));
    edit->setCursorPosition(4);
    int before = ui::beepCount();
    // The caret is behind a full decimal part, where a further digit would be refused; Backspace
    // has to get through without a beep.
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("3,1"));
    EXPECT_EQ(ui::beepCount(), before);

    edit->setText(QStringLiteral("3,14"));
    edit->setCursorPosition(4);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("3,14"));
    // Pasting at this place is refused like a digit, with one beep.
    EXPECT_EQ(ui::beepCount(), before + 1);

    // Inside the decimal part Backspace deletes as usual.
    edit->setCursorPosition(3);
    // Caret 3 stands between the 1 and the 4, so the 1 is deleted.
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("3,4"));
}

TEST_F(NumEditTest, EnteringShowsThePlainNumberLeavingPaintsItFormatted)
{
    // Takes the focus away from edit, so that the value is set while it is unfocused and the next
    // focus change counts as an entry.
    other->setFocus();
    edit->SetValue(1234.5L);
    int entries = 0;
    QObject::connect(edit, &TNumEdit::entered, [&] { ++entries; });
    edit->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(edit->text(), QStringLiteral("1234,50"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("1234,50"));

    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(edit->text(), QStringLiteral("1234,50")); // the text stays as typed
    EXPECT_EQ(edit->paintedText(), QStringLiteral("1.234,50"));
    edit->SetShowSeparator(false);
    // The separator setting affects what is painted, not the text.
    EXPECT_EQ(edit->paintedText(), QStringLiteral("1234,50"));

    // An empty edit reads 0 and paints 0 in its format.
    edit->clear();
    EXPECT_EQ(edit->GetValue(), 0);
    EXPECT_EQ(edit->paintedText(), QStringLiteral("0,00"));
    edit->SetDecimals(0);
    EXPECT_EQ(edit->paintedText(), QStringLiteral("0"));
    // A text left equal to the control's name reads 0.
    edit->setText(QStringLiteral("edtValor"));
    EXPECT_EQ(edit->GetValue(), 0);
}

TEST_F(NumEditTest, UnfocusedItPaintsTheFormattedValueNotTheText)
{
    // Two unfocused edits whose texts differ but whose values are equal look the same.
    auto paint = [](const QString &text, bool separator) {
        TNumEdit e;
        e.resize(120, 24);
        e.SetShowSeparator(separator);
        e.setText(text);
        return e.grab().toImage();
    };
    EXPECT_EQ(paint(QStringLiteral("1234,5"), true), paint(QStringLiteral("1.234,50"), true));
    EXPECT_EQ(paint(QStringLiteral("x1234,5"), false), paint(QStringLiteral("1234,50"), false));
    // The same text must look different with and without the thousands point. This also rules out
    // that the images above match merely because nothing was painted.
    EXPECT_NE(paint(QStringLiteral("1234,5"), true), paint(QStringLiteral("1234,5"), false));
}

TEST_F(NumEditTest, LeavingOutOfRangeKeepsTheFocus)
{
    edit->SetMinValue(1);
    edit->SetMaxValue(10);
    int exits = 0;
    QObject::connect(edit, &TNumEdit::exited, [&] { ++exits; });

    edit->setText(QStringLiteral("11"));
    int before = ui::beepCount();
    QTest::keyClick(edit, Qt::Key_Tab);
    // Lets queued focus events run, so that the check sees where the focus ends up and not a
    // passing state.
    QCoreApplication::processEvents();
    EXPECT_TRUE(edit->hasFocus());
    // The rejected text is selected as a whole, so typing replaces it.
    EXPECT_EQ(edit->selectedText(), edit->text());
    EXPECT_EQ(ui::beepCount(), before + 1);
    EXPECT_EQ(exits, 0);

    int outOfRange = 0;
    // Once a handler is set it takes the place of the beep; the focus stays in the edit either
    // way.
    edit->OnOutOfRange = [&](TNumEdit *sender) {
        EXPECT_EQ(sender, edit);
        ++outOfRange;
    };
    before = ui::beepCount();
    QTest::keyClick(edit, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(outOfRange, 1);
    EXPECT_EQ(ui::beepCount(), before);
    EXPECT_TRUE(edit->hasFocus());

    // The upper limit itself is allowed, so 10 passes where 11 did not.
    edit->setText(QStringLiteral("10"));
    QTest::keyClick(edit, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(exits, 1);

    // With both limits 0 any value passes.
    other->SetValue(-99999);
    QTest::keyClick(other, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_FALSE(other->hasFocus());
}

TEST_F(NumEditTest, AClickSelectsAllOnlyWhenItBringsTheFocus)
{
    other->SetValue(123);
    const QPoint inside(other->width() / 2, other->height() / 2);
    QTest::mouseClick(other, Qt::LeftButton, {}, inside);
    EXPECT_TRUE(other->hasFocus());
    // The click that brings the focus selects everything; the second one finds the focus already
    // there and just places the caret.
    EXPECT_EQ(other->selectedText(), QStringLiteral("123,00"));

    QTest::mouseClick(other, Qt::LeftButton, {}, inside);
    EXPECT_FALSE(other->hasSelectedText());
}

TEST_F(NumEditTest, SettersRewriteTheTextInTheFixedFormat)
{
    edit->SetValue(-1234567.891L);
    EXPECT_EQ(edit->text(), QStringLiteral("-1234567,89"));
    EXPECT_EQ(edit->selectedText(), edit->text()); // focused: all selected
    edit->SetDecimals(3);
    // The last digit is 0 and not the 1 of the original value: the edit holds its number as text,
    // which was already rounded to "-1234567,89".
    EXPECT_EQ(edit->text(), QStringLiteral("-1234567,890"));
    edit->setAlignment(Qt::AlignCenter);
    EXPECT_EQ(edit->alignment(), Qt::AlignCenter);
    // Goes through the Qt property names, which must lead to the same rewriting of the text as the
    // setters.
    edit->setProperty("Value", 2.0);
    edit->setProperty("Decimals", 0);
    EXPECT_EQ(edit->text(), QStringLiteral("2"));
}

} // namespace
