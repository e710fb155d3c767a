/*
 * Tests how a well name read from a device becomes one folder name inside the data folder, and how
 * that folder is created. The name table covers dots, separators, control characters, erased
 * registers and overlong text. The fixture test checks that WellFolder creates each folder
 * directly under AppInfo->DataDir and returns it with a trailing slash.
 */
#include "pd_wellfolder.h"

#include "TempDir.h"
#include "app_info.h"
#include "header.h"

#include <QFileInfo>
#include <gtest/gtest.h>

TEST(WellFolderName, OnePathComponentInsideTheDataFolder)
{
    // Empty, blank or dots-only names become NO_WELLNAME. Outer spaces are trimmed, the run of
    // leading dots and any character unfit for a file name become underscores, later dots are
    // kept, and the result is cut to 64 characters.
    const std::pair<QString, QString> cases[] = {
        {"", "NO_WELLNAME"},
        {".", "NO_WELLNAME"},
        {"..", "NO_WELLNAME"},
        {"...", "NO_WELLNAME"},
        {"  ..  ", "NO_WELLNAME"},
        {"   ", "NO_WELLNAME"},
        {"a/b", "a_b"},
        // A leading dot would hide the folder.
        {"../../etc", "___.._etc"},
        {".. x A B C", "__ x A B C"},
        {" .Well.", "_Well."},
        {"..:x/A\\B*C??????", "___x_A_B_C______"},
        {"/", "_"},
        {"Well 3/4: A", "Well 3_4_ A"},
        {"a\\b\"c*d?e<f>g|h", "a_b_c_d_e_f_g_h"},
        {"x\ty\rz\n", "x_y_z_"},
        {QString("a") + QChar(0x7F) + QChar(0x85), "a__"},
        {" Well 7 ", "Well 7"},
        // An erased register ($FF) or a zero ends the device text.
        {QString("AB") + QChar(0xFF) + QChar(0xFF), "AB"},
        {QString(20, QChar(0xFF)), "NO_WELLNAME"},
        {QString("CD") + QChar(0) + "junk", "CD"},
        {QString::fromUtf8("Pozo ñ €"), QString::fromUtf8("Pozo ñ €")},
        {QString(100, u'w'), QString(64, u'w')},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(WellFolderName(in), out) << in.toStdString();
}

class WellFolderTest : public TTempDirTest
{
  protected:
    void TearDown() override
    {
        // The program settings object is destroyed after each test, so the next test starts
        // without this test's settings.
        appInfo.reset();
        ResetSharedDeclarations();
    }
    std::unique_ptr<TAppInfo> appInfo;
};

TEST_F(WellFolderTest, IsCreatedUnderTheDataFolder)
{
    appInfo = std::make_unique<TAppInfo>(path("bin/rvdesk"), path("home"));
    // WellFolder reads the global WellName, so it is set before each call; the empty name and ..
    // both give the NO_WELLNAME folder.
    for (const QString name : {"", "..", "a/b", "Well 1"}) {
        WellName = name;
        const QString folder = WellFolder();
        ASSERT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
        EXPECT_EQ(QFileInfo(folder).canonicalFilePath(),
                  QFileInfo(AppInfo->DataDir + WellFolderName(name)).canonicalFilePath());
        // The parent is the data folder itself, so no name climbs out of it or into a subfolder.
        EXPECT_EQ(QFileInfo(folder).canonicalPath(),
                  QFileInfo(AppInfo->DataDir).canonicalFilePath());
        EXPECT_TRUE(folder.endsWith(u'/'));
    }
}
