// The wheel over the combo boxes, spin boxes and sliders of every window: it scrolls a page past
// a value the user has not picked, and turns one the user clicked or tabbed into; the program's
// focus and the wheel itself pick nothing. A small page in a scroll area shows it with Qt's own
// controls.
#include "WheelMouse.h"
#include "pd_wheelguard.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace {

class WheelGuardTest : public ::testing::Test
{
  protected:
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QScrollArea* scroll = new QScrollArea(window.get());
    QWidget* page = new QWidget;
    QVBoxLayout* rows = new QVBoxLayout(page);
    QLineEdit* edit = add(new QLineEdit);
    QComboBox* combo = add(new QComboBox);
    QSpinBox* spin = add(new QSpinBox);
    QDoubleSpinBox* doubleSpin = add(new QDoubleSpinBox);
    QDateEdit* date = add(new QDateEdit(QDate(2010, 7, 3)));
    QSlider* slider = add(new QSlider(Qt::Horizontal));
    QLineEdit* tail = add(new QLineEdit);

    template <class T> T* add(T* w)
    {
        rows->addWidget(w);
        return w;
    }
    void SetUp() override
    {
        combo->addItems({"pulses/gal", "pulses/bbl", "pulses/m3"});
        combo->setCurrentIndex(1);
        spin->setValue(50);
        doubleSpin->setValue(12.5);
        slider->setRange(0, 10);
        slider->setValue(5);
        rows->addSpacing(2000); // the page is taller than its scroll area
        scroll->setWidget(page);
        scroll->setWidgetResizable(true);
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(scroll);
        window->resize(300, 400);
    }
    void showGuarded()
    {
        KeepWheelForPickedValues(); // as the program's start does
        show(*window);
    }
    static void show(QWidget& w)
    {
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    int scrolled() const { return scroll->verticalScrollBar()->value(); }
    // A notch down over w: whether the page scrolled under it (it is put back).
    bool wheelScrollsPage(QWidget* w)
    {
        const int before = scrolled();
        TurnWheelOver(w, -1);
        const bool moved = scrolled() > before;
        scroll->verticalScrollBar()->setValue(before);
        return moved;
    }
    std::vector<QWidget*> controls() const { return {combo, spin, doubleSpin, date, slider}; }
};

} // namespace

TEST_F(WheelGuardTest, TheWheelTurnsOnlyAValueTheUserPicked)
{
    showGuarded();
    for (QWidget* c : controls()) {
        SCOPED_TRACE(c->metaObject()->className());
        const QVariant shown = ValueShown(c);

        // Passing over it: the page scrolls, the value stays, the control gets no focus.
        edit->setFocus();
        EXPECT_TRUE(wheelScrollsPage(c));
        EXPECT_FALSE(WheelTurnsValue(c));
        EXPECT_FALSE(c->hasFocus());
        EXPECT_EQ(ValueShown(c), shown);

        // The program's focus picks nothing.
        c->setFocus();
        ASSERT_TRUE(c->hasFocus());
        EXPECT_TRUE(wheelScrollsPage(c));
        EXPECT_FALSE(WheelTurnsValue(c));

        // A click on it (already focused, as here) picks it: the wheel turns it and the page
        // stays.
        ClickOn(c);
        ASSERT_TRUE(c->hasFocus());
        EXPECT_FALSE(wheelScrollsPage(c));
        EXPECT_TRUE(WheelTurnsValue(c));

        // Leaving it un-picks it, even when the program gives the focus back.
        ClickOn(edit);
        c->setFocus();
        EXPECT_FALSE(WheelTurnsValue(c));

        // Tab into it picks it (a date edit takes its sections in turn on the way).
        edit->setFocus();
        for (int i = 0; i < 10 && !c->hasFocus(); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_TRUE(c->hasFocus());
        EXPECT_TRUE(WheelTurnsValue(c));
    }
    // So does Shift+Tab back into the last from the edit after it.
    tail->setFocus();
    QTest::keyClick(tail, Qt::Key_Backtab);
    ASSERT_TRUE(slider->hasFocus());
    EXPECT_TRUE(WheelTurnsValue(slider));
}

TEST_F(WheelGuardTest, AClickOnAnUnfocusedControlPicksIt)
{
    showGuarded();
    for (QWidget* c : controls()) {
        SCOPED_TRACE(c->metaObject()->className());
        edit->setFocus();
        ClickOn(c);
        ASSERT_TRUE(c->hasFocus());
        EXPECT_TRUE(WheelTurnsValue(c));
    }
}

// Every window's controls are under the rule, whenever they were made: one made on the page
// after the guard came, one built and polished elsewhere and moved in with its panel, one
// polished in a window of its own before the guard came, and one in a window made after it.
// Installing the guard again changes nothing.
TEST_F(WheelGuardTest, EveryWindowsControlsAreGuardedWheneverTheyWereMade)
{
    struct TCase
    {
        QWidget* Control;
        QWidget* Elsewhere; // in the same window
    };
    // A window of its own: a spin box and an edit.
    const auto windowOf = [](QWidget& w) {
        auto* layout = new QVBoxLayout(&w);
        auto* spin = new QSpinBox;
        auto* other = new QLineEdit;
        layout->addWidget(spin);
        layout->addWidget(other);
        return TCase{spin, other};
    };
    QWidget early;
    const TCase polishedBefore = windowOf(early);
    polishedBefore.Control->ensurePolished();
    showGuarded();
    KeepWheelForPickedValues();
    auto* madeThere = new QSpinBox(page);
    rows->insertWidget(0, madeThere);
    auto* panel = new QWidget;
    auto* movedIn = new QComboBox(panel);
    movedIn->addItems({"kPa", "inH2O"});
    (new QVBoxLayout(panel))->addWidget(movedIn);
    panel->ensurePolished();
    rows->insertWidget(0, panel);
    QWidget later;
    const TCase madeAfter = windowOf(later);
    QCoreApplication::processEvents();

    for (const TCase& c :
         {TCase{madeThere, edit}, TCase{movedIn, edit}, polishedBefore, madeAfter}) {
        SCOPED_TRACE(c.Control->metaObject()->className());
        show(*c.Control->window());
        c.Elsewhere->setFocus();
        EXPECT_FALSE(WheelTurnsValue(c.Control));
        EXPECT_FALSE(c.Control->hasFocus()) << "the wheel gives it no focus";
        EXPECT_EQ(c.Control->focusPolicy(), Qt::StrongFocus);
        ClickOn(c.Control);
        ASSERT_TRUE(c.Control->hasFocus());
        EXPECT_TRUE(WheelTurnsValue(c.Control));
    }
}

// Qt moves the focus on "by Tab" when it hides the focused widget (a page or sheet giving way to
// the next); the control it lands on is not picked.
TEST_F(WheelGuardTest, TheFocusMovedOnFromAHiddenWidgetPicksNothing)
{
    showGuarded();
    edit->setFocus();
    edit->hide();
    ASSERT_TRUE(combo->hasFocus());
    EXPECT_FALSE(WheelTurnsValue(combo));
}
