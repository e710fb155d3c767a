#include "TempDir.h"
#include "UiService.h"
#include "VersionElf.h"
#include "pd_SplashDialog.h"

#include <QApplication>
#include <QLabel>
#include <QResource>

class SplashTest : public TTempDirTest
{
  protected:
    TEMAppSplashDialog splash;
    QString elf(const QByteArray& block)
    {
        const QString file = path("program");
        EXPECT_TRUE(WriteVersionElf(file, block));
        return file;
    }
    QString label(const char* name) const
    {
        return splash.Window()->findChild<QLabel*>(QString::fromLatin1(name))->text();
    }
};

TEST_F(SplashTest, ABetaReleaseShowsItsMarkInBlueAndItsVersionLine)
{
    splash.ReadVersionResource(elf("ProductName=RVDESK\nFileVersion=2.1.0.70\nReleaseType=beta\n"
                                   "ReleaseBuild=70\nPreReleaseVersion=3\n"
                                   "LegalCopyright=Copyright (C) 2011 Ostra\n"));
    EXPECT_EQ(splash.Version, "2.1.0");
    EXPECT_EQ(splash.Build, "70");
    EXPECT_EQ(splash.GetVersionText(), "Version 2.1.0 - beta 3");
    EXPECT_EQ(ComposeAppVersionText(splash), "2.1.0 beta 3");
    splash.ActionDesc = "Loading...";
    splash.ShowSplash();
    ASSERT_TRUE(splash.Window());
    EXPECT_EQ(splash.Window()->size(), QSize(475, 171));
    EXPECT_TRUE(splash.Window()->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(label("lbApplicationName"), "RVDESK");
    EXPECT_EQ(label("lbReleaseType"), "BETA");
    EXPECT_EQ(splash.Window()->lbReleaseType->palette().color(QPalette::WindowText),
              QColor(Qt::blue));
    EXPECT_EQ(label("lbVersion"), "Version 2.1.0 - BETA 3");
    EXPECT_EQ(label("lbPreReleaseVersion"), "beta");
    EXPECT_EQ(label("lblReleaseBuild"), "Build ID: 70");
    EXPECT_EQ(label("lbCopyRight"), "Copyright (C) 2011 Ostra");
    EXPECT_EQ(label("lbAction"), "Loading...");
    EXPECT_TRUE(label("lbCreationDate").startsWith("File Date ["));

    UI().SetCursor(TCursorKind::HourGlass);
    splash.SplashApplicationReady();
    EXPECT_EQ(splash.Window(), nullptr);
    EXPECT_EQ(UI().Cursor(), TCursorKind::Default);
}

TEST_F(SplashTest, ReleaseTypesDecideTheVersionTexts)
{
    struct Case
    {
        QByteArray own;
        QString versionText, appVersion, mark, versionLine, release;
    };
    const Case cases[] = {
        {"ReleaseType=production\nReleaseBuild=70\nPreReleaseVersion=\n", "Version 2.1.0 build 70",
         "2.1.0", "", "Version 2.1.0", "Production"},
        {"ReleaseType=PRODUCTION\nReleaseBuild=70\n", "Version 2.1.0 build 70", "2.1.0", "",
         "Version 2.1.0", "Production"},
        {"ReleaseType=ALPHA\nReleaseBuild=70\nPreReleaseVersion=1\n", "Version 2.1.0 - ALPHA 1",
         "2.1.0 ALPHA 1", "ALPHA", "Version 2.1.0 - ALPHA 1", "ALPHA"},
        // Without the key the release type reads "N/A": a release on the splash, but not for
        // the program's version text.
        {"ReleaseBuild=70\nPreReleaseVersion=\n", "Version 2.1.0 build 70", "2.1.0 N/A ", "",
         "Version 2.1.0", "Production"},
        {"", "Version 2.1.0 build N/A", "2.1.0 N/A N/A", "", "Version 2.1.0", "Production"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.own.constData());
        splash.ReadVersionResource(elf("ProductName=RVDESK\nFileVersion=2.1.0.70\n" + c.own));
        EXPECT_EQ(splash.GetVersionText(), c.versionText);
        EXPECT_EQ(ComposeAppVersionText(splash), c.appVersion);
        splash.ShowSplash();
        EXPECT_EQ(label("lbReleaseType"), c.mark);
        EXPECT_EQ(label("lbVersion"), c.versionLine);
        EXPECT_EQ(label("lbPreReleaseVersion"), c.release);
        if (c.mark == "ALPHA") {
            EXPECT_EQ(splash.Window()->lbReleaseType->palette().color(QPalette::WindowText),
                      QColor(Qt::red));
        }
    }
}

TEST_F(SplashTest, FileDateText)
{
    EXPECT_EQ(SplashFileDateText(QDateTime(QDate(2011, 3, 15), QTime(15, 7, 9))),
              "File Date [2011/03/15  3:07:09 pm]");
    EXPECT_EQ(SplashFileDateText(QDateTime(QDate(2011, 12, 1), QTime(0, 30, 0))),
              "File Date [2011/12/01  12:30:00 am]");
}

TEST_F(SplashTest, ThePictureComesFromTheBundleElseTheApplicationIcon)
{
    QPixmap red(32, 32);
    red.fill(Qt::red);
    const QIcon previousIcon = QApplication::windowIcon();
    QApplication::setWindowIcon(QIcon(red));
    splash.ShowSplash();
    const QImage fallback = splash.Window()->imgAppIcon->pixmap().toImage();
    EXPECT_FALSE(fallback.isNull());
    EXPECT_EQ(fallback.pixelColor(fallback.width() / 2, fallback.height() / 2), QColor(Qt::red));

    const QString bundle = QCoreApplication::applicationDirPath() + "/rvdeskr.rcc";
    ASSERT_TRUE(QResource::registerResource(bundle)) << "the bundle is built beside the tests";
    splash.ShowSplash();
    const QImage picture = splash.Window()->imgAppIcon->pixmap().toImage();
    const QImage expected = QImage(":/BITMAP/APP_SPLASHBITMAP");
    QResource::unregisterResource(bundle);
    QApplication::setWindowIcon(previousIcon);
    ASSERT_FALSE(expected.isNull());
    EXPECT_EQ(picture, expected.convertToFormat(picture.format())) << "the bundle's picture";
}
