/*
 * Checks that TfrmReadMe::ShowPage opens an HTML file in a viewer with the given title and a size
 * that fits the screen, and that both CloseAll and Escape close it. Each test writes its page into
 * the fixture's temporary folder and holds the viewer in a QPointer. Deferred deletes are then
 * flushed, so a null pointer proves the window was deleted.
 */
#include "TempDir.h"
#include "frm_ReadMe.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>

class ReadMeTest : public TTempDirTest
{
};

TEST_F(ReadMeTest, ShowsThePageWithItsTitleAndClosesWithTheProgram)
{
    writeFile("hints.htm", "<html><body><h2>Check the wiring</h2></body></html>");
    QPointer<TfrmReadMe> viewer =
        TfrmReadMe::ShowPage(path("hints.htm"), 600, 600, "Troubleshooting Hints");
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->windowTitle(), "Troubleshooting Hints");
    EXPECT_TRUE(viewer->Browser()->toPlainText().contains("Check the wiring"));
    // A 600-pixel width was asked for, but the viewer may make the window narrower.
    EXPECT_LE(viewer->width(), 600);
    TfrmReadMe::CloseAll();
    // The viewer's deletion is posted as a DeferredDelete event; until that event is sent, the
    // QPointer would still be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(viewer);
}

TEST_F(ReadMeTest, ATallPageStaysOnTheScreenAndEscapeCloses)
{
    writeFile("readme.htm", "<html><body><p>Read me</p></body></html>");
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QPointer<TfrmReadMe> viewer =
        TfrmReadMe::ShowPage(path("readme.htm"), 600, area.height() + 500, "ReadMe");
    ASSERT_TRUE(viewer);
    // height() leaves out the window frame, so FrameAllowance is added before comparing with the
    // free area.
    EXPECT_LE(viewer->height() + TfrmReadMe::FrameAllowance.height(), area.height());
    EXPECT_GE(viewer->y(), area.top());
    // The viewer is made the active window, so the Escape key goes to it the way a user's key
    // press would.
    QApplication::setActiveWindow(viewer);
    QTest::keyClick(viewer.data(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(viewer) << "Escape closes the viewer";
}
