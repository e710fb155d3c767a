// The main screen's keyboard focus in the device view on the simulated RV-500, as a technician
// meets it: the keyboard once in the page bar, the mouse then opens a page and applies it, and
// Enter afterwards presses what was clicked, never the bar button the keyboard left.
#include "views/instrument/DeviceViewFixture.h"

#include "movie_interface.h"
#include "movie_interface_layout.h"
#include "movie_interface_protocol.h"
#include "pd_rv5timings.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

using namespace MovieInterface;

class TMovieInViewTest : public TDeviceViewOnScreenTest
{
  protected:
    // A key to the widget that has the focus.
    static void key(int k)
    {
        QWidget* to = QApplication::focusWidget();
        ASSERT_NE(to, nullptr);
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(to, &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
        QApplication::sendEvent(to, &release);
    }
};

TEST_F(TMovieInViewTest, EnterAfterAClickOnApplyDoesNotOpenAnotherPage)
{
    startSim();
    start();
    ASSERT_TRUE(waitForLoadedView()) << boxTexts().join(" | ").toStdString();
    ASSERT_TRUE(waitFor([&] { return movieWasSent("StartUpdateTimer"); }));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    ASSERT_TRUE(waitFor([&] { return idle(); }));

    // The keyboard walks the page bar to Wellsite Information...
    movie().setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 20 && movie().FocusCode() != "WI"; ++i)
        key(Qt::Key_Down);
    ASSERT_EQ(movie().FocusCode(), "WI");
    // ...then the mouse opens Pulse Output and an edit of the page takes the keyboard.
    clickMovie(MovieButton("PO")->Rect.center());
    ASSERT_TRUE(waitFor([&] { return pageOpen(dpPulseOutput) && idle(); }));
    QLineEdit* edit = nullptr;
    for (QLineEdit* e : rv5()->PageTab(dpPulseOutput)->findChildren<QLineEdit*>())
        if (e->isVisible() && e->isEnabled() && !edit)
            edit = e;
    ASSERT_NE(edit, nullptr);
    edit->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(edit->hasFocus());
    // A click on the movie takes its keyboard; Enter then opens no page of the bar.
    const auto clickThenEnter = [&](QPointF at) {
        clickMovie(at);
        ASSERT_TRUE(movie().hasFocus());
        key(Qt::Key_Return);
        settle();
        ASSERT_TRUE(waitFor([&] { return idle(); }));
        EXPECT_FALSE(dailyLog().contains("Open dpWellsiteInfo")) << dailyLog().toStdString();
        EXPECT_TRUE(pageOpen(dpPulseOutput));
    };
    // Apply by the mouse, and Enter at once: it presses no bar button.
    clickThenEnter(MovieButton(kAPPLY)->Rect.center());
    EXPECT_TRUE(dailyLog().contains("Apply dpPulseOutput")) << dailyLog().toStdString();
    // The page has the keyboard again; a click on the title band brings it back to the movie,
    // and Enter there presses nothing.
    edit->setFocus(Qt::MouseFocusReason);
    clickThenEnter(kPageTitle.center());
    EXPECT_TRUE(ui->boxes.empty()) << boxTexts().join(" | ").toStdString();
}
