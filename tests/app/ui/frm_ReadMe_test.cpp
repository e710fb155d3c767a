#include "TempDir.h"
#include "frm_ReadMe.h"

#include <QCoreApplication>
#include <QPointer>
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
    EXPECT_LE(viewer->width(), 600);
    TfrmReadMe::CloseAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(viewer);
}
