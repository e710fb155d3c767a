// The mouse wheel over the pages in the device view on the simulated RV-500: every combo box,
// spin box and slider of every page, opened as the view opens it, keeps its value while the
// wheel passes over it and turns by the wheel once clicked; on the K-factor page just opened,
// the wheel with the pointer on the focused units scrolls the page down past the gas correction
// and changes nothing, until the user clicks or tabs into a control; the value-entry dialog that
// K-Factor Entry opens keeps its digits and point under the wheel until its slider is clicked.
#include "AssembledViewFixture.h"
#include "ModalScript.h"
#include "WheelMouse.h"
#include "device/LogSimFixture.h"
#include "pd_pageregistry.h"
#include "pg_KFactor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class WheelInView : public TAssembledViewTest
{
  protected:
    TScopedLogSimBoxes scopedBoxes;

    void startView()
    {
        TAssembledViewTest::startView(true);
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    }
    void runQueue()
    {
        for (int i = 0; i < 50 && !queue->PendingKeys().isEmpty(); ++i)
            queue->tmrCheckQueueTimer();
        QCoreApplication::processEvents();
    }
    // Opens a page as its button in the movie's bar does, with the focus the view gives it.
    void launch(TUIDialogPage page)
    {
        ASSERT_TRUE(view->Navigation().LaunchDialog(page)) << PageSpec(page).Name;
        runQueue();
    }
    void click(TUIDialogPage page, const char* button)
    {
        auto* b = view->PageTab(page)->findChild<QToolButton*>(button);
        ASSERT_TRUE(b) << button;
        b->click();
        runQueue();
    }
};

} // namespace

TEST_F(WheelInView, EveryValueOfEveryPageTurnsOnlyOnceClicked)
{
    startView();
    QStringList checked, faults;
    const auto check = [&](TUIDialogPage page) {
        SCOPED_TRACE(PageSpec(page).Name);
        ASSERT_EQ(view->pgcUIDialog->currentWidget(), view->PageTab(page));
        // The focus where the page puts it (after it was elsewhere): nothing picked.
        view->setFocus();
        view->FocusPageControl(page);
        const TWheelCheck r = CheckWheelOver(view->PageTab(page));
        checked << r.Checked;
        for (const QString& f : r.Faults)
            faults << QString::fromLatin1(PageSpec(page).Name) + u' ' + f;
    };
    for (const TPageSpec& spec : PageActions()) {
        launch(spec.Page);
        check(spec.Page);
        if (spec.Page == dpKFactor) {
            // The gas correction's units take part once it is on, and the composition opens
            // with it on; the points spinner takes part in a multipoint factor.
            control<QCheckBox>("chkKF_EnableCorrection")->click();
            check(dpKFactor);
            click(dpKFactor, "btnKF_GasComposition");
            check(dpGasComposition);
            click(dpGasComposition, "btnGC_Cancel");
            control<QRadioButton>("rbKF_Multipoint")->click();
            check(dpKFactor);
            view->dxbPageCancel->trigger();
            runQueue();
        }
        if (spec.Page == dpAnalogOutput || spec.Page == dpPulseOutput) {
            const bool analog = spec.Page == dpAnalogOutput;
            click(spec.Page, analog ? "btnAO_TestAnalogOutput" : "btnPO_TestPulseOutput");
            check(analog ? dpTestAnalogOutput : dpTestPulseOutput);
            view->dxbPageCancel->trigger(); // the output goes back to its source
            runQueue();
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    // Those that turned before, by the wheel passing over them.
    for (const char* name :
         {"cbxKF_FactorUnits", "spnKF_NumberOfPoints", "cbxKF_AtmosphericPressUnits",
          "cbxKF_BasePressUnits", "cbxKF_BaseTempUnits", "cbxKF_WorkingPressUnits",
          "cbxKF_WorkingTempUnits", "trkMC_BaudRate", "spnMC_BusDelay", "spnAO_TestCurrent"})
        EXPECT_TRUE(checked.contains(QString::fromLatin1(name))) << name;
}

TEST_F(WheelInView, ScrollingDownTheKFactorPageJustOpenedChangesNothing)
{
    startView();
    launch(dpKFactor);
    auto* units = control<QComboBox>("cbxKF_FactorUnits");
    ASSERT_TRUE(units);
    ASSERT_TRUE(units->hasFocus()) << "the page opens on its units";
    auto* scroll = control<QScrollArea>("scrKFactor");
    ASSERT_TRUE(scroll && scroll->isAncestorOf(units));
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the page is taller than the panel";
    const QList<QWidget*> values = ValueControlsIn(view->PageTab(dpKFactor));
    QList<QVariant> before;
    for (QWidget* c : values)
        before << ValueShown(c);

    // The pointer stays where the units were; the page scrolls under it to its end.
    const QPoint pointer = units->mapTo(view.get(), units->rect().center());
    for (int notch = 0; notch < 40 && bar->value() < bar->maximum(); ++notch) {
        const int at = bar->value();
        TurnWheelAt(view.get(), pointer, -1);
        ASSERT_GT(bar->value(), at) << "the wheel scrolls the page at notch " << notch;
    }
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(ValueShown(values[i]), before[i]) << values[i]->objectName().toStdString();
    EXPECT_TRUE(units->hasFocus());

    // Clicked, the units turn by the wheel.
    ClickOn(units);
    const QVariant unitsShown = ValueShown(units);
    TurnWheelOver(units, -1);
    EXPECT_NE(ValueShown(units), unitsShown);
    units->setCurrentIndex(unitsShown.toInt());

    // Tabbed into, whatever follows them does, and Shift+Tab back picks the units again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* next = QApplication::focusWidget();
    ASSERT_TRUE(next && !units->hasFocus());
    for (QWidget* c : values)
        if (c->hasFocus() && CanTurn(c)) {
            EXPECT_TRUE(WheelTurnsValue(c)) << c->objectName().toStdString();
        }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    ASSERT_TRUE(units->hasFocus());
    EXPECT_TRUE(WheelTurnsValue(units));
}

// The value-entry dialog opened by K-Factor Entry's "...", the pointer still where the button
// was: as it opens, the focus on its first digit and nothing clicked, the wheel over its digits
// and its slider moves neither a digit nor the point, and OK leaves the factor as it was; the
// slider clicked turns by the wheel.
TEST_F(WheelInView, TheValueEntryFromKFactorEntryTurnsOnlyOnceClicked)
{
    startView();
    launch(dpKFactor);
    auto* factor = control<QLineEdit>("edtKF_LinearFactor");
    auto* edit = control<QToolButton>("btnKF_EditLinearFactor");
    ASSERT_TRUE(factor && edit && edit->isEnabled());
    const QString shown = factor->text();
    TWheelCheck r;
    OnNextModal([&](QDialog& d) {
        ASSERT_EQ(d.objectName(), u"dlgFloatEntry"_s);
        r = CheckWheelOverWindow(&d);
        d.findChild<QPushButton*>(u"btnOK"_s)->click();
    });
    ClickOn(edit);
    EXPECT_EQ(r.OpenedFocus, u"edtDigit1"_s);
    EXPECT_EQ(r.Checked, QStringList{u"trkDecimalPlace"_s});
    EXPECT_TRUE(r.Faults.isEmpty()) << r.Faults.join(u'\n').toStdString();
    EXPECT_EQ(factor->text(), shown);
}
