// The value-entry dialog, driven from inside its own modal loop.
#include "dlg_FloatEntry.h"

#include "ModalScript.h"
#include "Screenshot.h"
#include "ScriptedUi.h"
#include "modbus/TraceRecorder.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Returns the eight digit boxes left to right, from FDigits[7] (edtDigit1) down to FDigits[0]
// (edtDigit8), with "_" for an empty box.
QString digitsShown(const TdlgFloatEntry& d)
{
    QString s;
    for (int p = 7; p >= 0; --p)
        s += d.FDigits[p]->text().isEmpty() ? QStringLiteral("_") : d.FDigits[p]->text();
    return s;
}

// The decimal counts whose point is showing.
std::vector<int> pointsShown(const TdlgFloatEntry& d)
{
    std::vector<int> out;
    for (int n = 0; n <= 4; ++n)
        if (d.FDecimalLabels[n]->isVisible())
            out.push_back(n);
    return out;
}

// Several passes let events posted while handling earlier ones, such as focus moves, run before
// the next check.
void settle()
{
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
}

void press(QWidget* w, int key, const QString& text = {})
{
    // sendEvent hands the press and then the release straight to the given widget, whatever holds
    // the focus.
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &up);
    settle();
}

QString focusName()
{
    QWidget* w = QApplication::focusWidget();
    return w ? w->objectName() : QString();
}

// One dialog instance serves a whole test, so digits left by one Execute are visible after it
// returns; TearDown frees it.
class FloatEntry : public ::testing::Test
{
  protected:
    TScopedScriptedUi ui;
    TdlgFloatEntry& dlg = GetFloatEntryDialog();
    void TearDown() override { FreeFloatEntryDialog(); }
};

} // namespace

TEST_F(FloatEntry, ExecuteShowsTheDigitsAndReturnsWhatTheDeviceCanHold)
{
    struct Case
    {
        int decimals;
        double value;
        QString digits;
        std::vector<int> points;
        double result;
    };
    // The value is scaled by ten to the decimals and rounded: 123.456 at 2 gives 12345.6, shown as
    // 00012346 and returned as 123.46. Only the low eight digits are kept, so 123456789 shows
    // 23456789. NaN and a negative value show zeros and return 0.
    const Case cases[] = {
        {2, 123.456, QStringLiteral("00012346"), {2}, 123.46},
        {0, 123456789, QStringLiteral("23456789"), {0}, 23456789}, // "23456789."
        {4, 1.2345, QStringLiteral("00012345"), {4}, 1.2345},
        {0, 4294967296.0, QStringLiteral("94967296"), {0}, 94967296}, // beyond 32 bits
        {2, std::nan(""), QStringLiteral("00000000"), {2}, 0},        // an erased register
        {3, -12.5, QStringLiteral("00000000"), {3}, 0},
        {9, 7.5, QStringLiteral("00075000"), {4}, 7.5}, // a count beyond 4 opens at 4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.decimals << " " << c.value);
        // The script runs inside Execute's modal loop after the dialog has set its digits and
        // focus; clicking OK ends the loop with true.
        OnNextModal([&](QDialog&) {
            settle();
            EXPECT_EQ(digitsShown(dlg), c.digits);
            EXPECT_EQ(pointsShown(dlg), c.points);
            EXPECT_EQ(focusName(), QStringLiteral("edtDigit1"));
            EXPECT_EQ(dlg.FDigits[7]->selectedText(), dlg.FDigits[7]->text());
            dlg.btnOK->click();
        });
        ASSERT_TRUE(dlg.Execute(c.decimals, c.value));
        EXPECT_DOUBLE_EQ(dlg.Value(), c.result);
        // Decimals reports the count clamped to 0..4, so 9 reads back as 4.
        EXPECT_EQ(dlg.Decimals(), std::clamp(c.decimals, 0, 4));
    }
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral(" Enter Device-Compatible Value"));
    // The recorder captures the dialog's trace lines: the arguments given to Execute and the
    // rounded result.
    TTraceRecorder trace;
    OnNextModal([&](QDialog&) { dlg.btnOK->click(); });
    ASSERT_TRUE(dlg.Execute(2, 123.456));
    dlg.Value();
    EXPECT_TRUE(trace.Contains(u"FloatEntry: 123.456, 2"_s));
    EXPECT_TRUE(trace.Contains(u"Result: 123.46"_s));
}

TEST_F(FloatEntry, MovingThePointChangesTheValueNotTheDigits)
{
    // Slider position p sets 4 - p decimals over the same digits 00012345, so position 2 gives
    // 123.45.
    const std::pair<int, double> moves[] = {
        {0, 1.2345}, {1, 12.345}, {2, 123.45}, {3, 1234.5}, {4, 12345}};
    for (const auto& [position, value] : moves) {
        SCOPED_TRACE(position);
        OnNextModal([&](QDialog&) {
            dlg.trkDecimalPlace->setValue(position);
            settle();
            EXPECT_EQ(digitsShown(dlg), QStringLiteral("00012345"));
            EXPECT_EQ(pointsShown(dlg), std::vector<int>{4 - position});
            dlg.btnOK->click();
        });
        ASSERT_TRUE(dlg.Execute(4, 1.2345));
        EXPECT_EQ(dlg.Decimals(), 4 - position);
        EXPECT_DOUBLE_EQ(dlg.Value(), value);
    }
}

TEST_F(FloatEntry, KeysMoveBetweenTheDigits)
{
    struct Step
    {
        const char* what;
        int key;
        QString text;
        QString focus; // where the focus is afterwards
    };
    // Starting from 12345678, typing a digit overwrites it and moves on. Arrows and Home/End move
    // without changing digits and stop at the ends. Plus or minus beeps, though minus still moves
    // on. Backspace empties a digit in place, and a letter changes nothing but moves on.
    const Step steps[] = {
        {"type 7", Qt::Key_7, u"7"_s, u"edtDigit2"_s},
        {"right", Qt::Key_Right, {}, u"edtDigit3"_s},
        {"down", Qt::Key_Down, {}, u"edtDigit4"_s},
        {"left", Qt::Key_Left, {}, u"edtDigit3"_s},
        {"up", Qt::Key_Up, {}, u"edtDigit2"_s},
        {"left", Qt::Key_Left, {}, u"edtDigit1"_s},
        {"up at the first", Qt::Key_Up, {}, u"edtDigit1"_s},
        {"end", Qt::Key_End, {}, u"edtDigit8"_s},
        {"right at the last", Qt::Key_Right, {}, u"edtDigit8"_s},
        {"plus at the last (beep)", Qt::Key_Plus, u"+"_s, u"edtDigit8"_s},
        {"home", Qt::Key_Home, {}, u"edtDigit1"_s},
        {"minus (beep)", Qt::Key_Minus, u"-"_s, u"edtDigit2"_s},
        {"backspace clears", Qt::Key_Backspace, {}, u"edtDigit2"_s},
        {"a letter is refused", Qt::Key_X, u"x"_s, u"edtDigit3"_s},
        {"type 9", Qt::Key_9, u"9"_s, u"edtDigit4"_s},
    };
    OnNextModal([&](QDialog&) {
        settle();
        for (const Step& s : steps) {
            press(QApplication::focusWidget(), s.key, s.text);
            EXPECT_EQ(focusName(), s.focus) << s.what;
        }
        // A paste or several characters leave one digit.
        QLineEdit* last = dlg.FDigits[0];
        // Only the first typed character survives, so the box always holds one digit.
        last->selectAll();
        last->insert(u"345"_s);
        EXPECT_EQ(last->text(), u"3"_s);
        last->setText(u"12"_s);
        EXPECT_EQ(last->text(), u"1"_s);
        // A leading non-digit is dropped, leaving the 1.
        last->selectAll();
        last->insert(u"a1"_s);
        EXPECT_EQ(last->text(), u"1"_s);
        // 8 restores the last digit so the final digits can be compared whole.
        last->setText(u"8"_s);
        // A click into a digit selects it, so that typing overwrites it.
        QLineEdit* third = dlg.FDigits[5];
        third->deselect();
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton,
                       Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(third, &down);
        QApplication::sendEvent(third, &up);
        settle();
        EXPECT_EQ(third->selectedText(), u"9"_s);
        dlg.btnOK->click();
    });
    // Digits() reads the empty second box as 0, so 7_945678 gives 70945678; the two beeps are from
    // the plus and the minus.
    ASSERT_TRUE(dlg.Execute(0, 12345678));
    EXPECT_EQ(ui->systemSounds.size(), 2u);
    EXPECT_EQ(digitsShown(dlg), u"7_945678"_s);
    EXPECT_EQ(dlg.Digits(), 70945678);
}

TEST_F(FloatEntry, CancelKeepsTheTypedDigitsUntilTheNextExecute)
{
    OnNextModal([&](QDialog&) {
        settle();
        press(QApplication::focusWidget(), Qt::Key_5, u"5"_s);
        press(QApplication::focusWidget(), Qt::Key_Escape);
    });
    // 1.0 at one decimal shows 00000010. The typed 5 survives Escape, and the next Execute
    // replaces it with 2.0's digits.
    EXPECT_FALSE(dlg.Execute(1, 1.0));
    EXPECT_EQ(digitsShown(dlg), u"50000010"_s);
    OnNextModal([&](QDialog&) {
        settle();
        EXPECT_EQ(digitsShown(dlg), u"00000020"_s);
        dlg.reject();
    });
    EXPECT_FALSE(dlg.Execute(1, 2.0));
}

TEST_F(FloatEntry, Screenshot)
{
    SKIP_UNLESS_SCREENSHOTS();
    OnNextModal([&](QDialog&) {
        settle();
        EXPECT_TRUE(SaveScreenshot(dlg, u"dlgFloatEntry"_s));
        dlg.btnOK->click();
    });
    dlg.Execute(2, 123.456);
}
