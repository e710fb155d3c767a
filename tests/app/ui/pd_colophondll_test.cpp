#include "pd_colophondll.h"

#include "VersionBlock.h"
#include "about/AboutTestSupport.h"

#include <QLabel>
#include <gtest/gtest.h>

TEST(AboutLauncher, ArgumentsAreTheProgramsTexts)
{
    const TAboutArguments a = AboutBoxArguments(QStringLiteral("/opt/rvdesk/rvdesk"));
    EXPECT_EQ(a.File, "/opt/rvdesk/rvdesk");
    EXPECT_EQ(a.ProductName, "RV-500");
    EXPECT_EQ(a.ProductType, "");
    EXPECT_EQ(a.SecondTitle, "Interface");
    EXPECT_EQ(a.BrandVisible, 1);
    EXPECT_FALSE(a.DevelopedBy.isEmpty());
    EXPECT_EQ(a.Trademark, "Ostra is a trademark of Tolmark.");
    EXPECT_EQ(a.RegisteredTrademark, "");
    EXPECT_EQ(a.MarkSwitch, 0);
    EXPECT_EQ(a.Reserved10, 0);
    EXPECT_EQ(a.Reserved11, 0);
    for (const QByteArray& r : a.Reserved12To17)
        EXPECT_TRUE(r.isEmpty());
}

// The launcher's arguments reach the library's window; the version comes from the given file.
TEST(AboutLauncher, ShowsTheAboutWindowWithTheFilesVersion)
{
    const QString file = ColophonLibraryPath();
    const auto block = ReadVersionBlock(file);
    ASSERT_TRUE(block && block->contains("ProductVersion"));
    bool seen = false;
    OnNextModal([&](QDialog& w) {
        seen = true;
        EXPECT_EQ(w.windowTitle(), "About RV-500 ");
        EXPECT_EQ(Child<QLabel>(w, "lbSecondTitle")->text(), "Interface");
        EXPECT_EQ(Child<QLabel>(w, "lbVersion")->text(), block->at("ProductVersion"));
        EXPECT_EQ(Child<QLabel>(w, "lbCopyright")->text(), block->at("LegalCopyright"));
        EXPECT_TRUE(Child<QLabel>(w, "lbTradeMarkText")->isVisible());
        EXPECT_FALSE(Child<QLabel>(w, "lbRegisteredText")->isVisible());
        EXPECT_TRUE(Child<QLabel>(w, "lbTM")->isVisible());
        EXPECT_FALSE(Child<QLabel>(w, "lbR")->isVisible());
    });
    EXPECT_TRUE(CallShowAbout(AboutBoxArguments(file)));
    EXPECT_TRUE(seen);

    seen = false;
    OnNextModal([&](QDialog& w) { seen = w.windowTitle() == "About RV-500 "; });
    AboutBoxLauncher();
    EXPECT_TRUE(seen);
}
