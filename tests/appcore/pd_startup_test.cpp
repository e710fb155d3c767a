/*
 * Tests the startup helpers in a temporary folder whose bin subfolder holds the program path:
 * which trace destinations the debug.key file beside the program selects, whether tracing is
 * switched on, where the data files are taken from and which copies are removed, and how a missing
 * or corrupt resource bundle is reported. Each fixture test starts and ends with the shared
 * declarations reset and ends with tracing disabled, so globals such as data file paths and
 * register addresses cannot leak into the next test. The last test, outside the fixture, checks
 * register addresses per table version and the abort exceptions.
 */
#include "TempDir.h"
#include "Trace.h"
#include "app_info.h"
#include "header.h"
#include "pd_startup.h"

#include <QRegularExpression>

class StartupTest : public TTempDirTest
{
  protected:
    void SetUp() override
    {
        QDir().mkpath(path("bin"));
        // Data file paths and embedded flags are globals; resetting them here keeps one test's
        // results from passing the next one's checks.
        ResetSharedDeclarations();
    }
    void TearDown() override
    {
        // The tracing state is global and InitCodeSite can leave it on, so it is switched off
        // after every test.
        Trace::Disable();
        ResetSharedDeclarations();
    }
};

TEST_F(StartupTest, CodeSiteDestinations)
{
    struct Case
    {
        QByteArray keys;
        QString dest;
    };
    // The file destination points at bin/logs beside the program, with its size and part limits
    // written into the string as the program formats it.
    const QString file =
        QStringLiteral("File[Path=%1;MaxSize=5120;MaxParts=10]").arg(path("bin/logs/codesite.csl"));
    // Switches match regardless of case, two switches join with a comma with the viewer first, and
    // the remote switch alone gives nothing: it takes only the first TCP line after it, in any
    // spelling, and ignores later ones.
    const Case cases[] = {
        {"", ""},
        {"-CODESITEVIEWER", "Viewer"},
        {"-codesitetofile", file},
        {"-CODESITEVIEWER\n-CODESITETOFILE", "Viewer," + file},
        {"-CODESITETOREMOTE", ""},
        {"-CODESITETOREMOTE\nTCP[Host=localhost;Port=9]\ntcp[Host=other;Port=1]",
         "TCP[Host=localhost;Port=9]"},
        {"-CODESITEVIEWER\n-CODESITETOREMOTE\ntcp:h:1", "Viewer,tcp:h:1"},
    };
    for (const Case& c : cases) {
        writeFile("bin/debug.key", c.keys);
        TAppInfo info(path("bin/rvdesk"), path("home"));
        EXPECT_EQ(CodeSiteDestination(info), c.dest) << c.keys.constData();
    }
}

TEST_F(StartupTest, InitCodeSiteEnablesOnlyWithADestination)
{
    writeFile("bin/debug.key", "-CODESITETOREMOTE\n");
    {
        TAppInfo info(path("bin/rvdesk"), path("home"));
        InitCodeSite("Main");
        EXPECT_FALSE(Trace::Enabled()) << "remote switch without a TCP line leaves tracing off";
    }
    writeFile("bin/debug.key", "-CODESITETOFILE\n");
    TAppInfo info(path("bin/rvdesk"), path("home"));
    InitCodeSite("Main");
    EXPECT_TRUE(Trace::Enabled());
    Trace::Disable();
    QFile f(path("bin/logs/codesite.csl"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The first traced line names the module passed to InitCodeSite, a dollar sign with eight
    // upper-case hex digits in brackets, and then the destination.
    EXPECT_TRUE(QString::fromUtf8(f.readAll())
                    .contains(QRegularExpression(
                        R"(Codesite \[\$[0-9A-F]{8}\] initialized in Main: File\[Path=)")));
}

// The external rvdesk_0.dat beside the program is used in place; DatFile1 has no file beside the
// program, so it is copied out of the embedded resource under a name starting with _DF.
TEST_F(StartupTest, DataFileBesideTheProgramWinsAndOnlyTemporaryCopiesAreDeleted)
{
    // The test binary carries a small bundle with both resources (tests/appcore/bundle).
    ASSERT_TRUE(QFile::exists(":/RT_RCDATA/DATFILE_1")) << "test binary carries the test bundle";

    writeFile("bin/rvdesk_0.dat", "external");
    TAppInfo info(path("bin/rvdesk"), path("home"));
    LoadDataFiles();
    EXPECT_EQ(DatFile0Path, path("bin/rvdesk_0.dat"));
    EXPECT_FALSE(DatFile0Embedded);
    EXPECT_TRUE(DatFile1Embedded);
    EXPECT_TRUE(QFileInfo(DatFile1Path).fileName().startsWith("_DF"));
    EXPECT_TRUE(DatFile1Path.startsWith(TempFolder())) << "a private temporary folder";
    // The copies go into a folder of their own, not straight into the shared temporary folder.
    EXPECT_NE(TempFolder(), QDir::tempPath() + "/");
    QFile copy(DatFile1Path);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // The copy keeps the resource's bytes exactly, CRLF line endings included.
    EXPECT_EQ(copy.readAll(), "[Register Maps]\r\nembedded1\r\n");

    const QString temp = DatFile1Path;
    // Only the temporary copy is deleted; the external file beside the program survives.
    CleanupDataFiles();
    EXPECT_TRUE(QFile::exists(path("bin/rvdesk_0.dat")));
    EXPECT_FALSE(QFile::exists(temp));
    // The folder is removed only after CleanupDataFiles has deleted the copies in it.
    RemoveTempFolder();
}

TEST_F(StartupTest, MissingBundleIsReported)
{
    // A missing file and a file that is not a resource bundle both make the load return false.
    EXPECT_FALSE(LoadResourceBundle(path("bin/rvdeskr.rcc")));
    writeFile("bin/rvdeskr.rcc", "not a resource bundle");
    EXPECT_FALSE(LoadResourceBundle(path("bin/rvdeskr.rcc")));
}

TEST(SharedDeclarations, RegisterAddressesFollowTheTableVersion)
{
    // The table version switches every register address global at once; version 1 and version 0
    // give different sets.
    SetRegisterAddresses(1);
    EXPECT_EQ(CommandRegister, 70);
    EXPECT_EQ(SlaveAddressRegister, 1009);
    EXPECT_EQ(ConfigBlockRegister, 32800);
    EXPECT_EQ(DeviceIdRegister, 32783);
    EXPECT_EQ(BusDelayRegister, 32811);
    SetRegisterAddresses(0);
    EXPECT_EQ(CommandRegister, 20001);
    EXPECT_EQ(SlaveAddressRegister, 10010);
    // The HMI and special aborts are silent, while the unknown-device detection exception is not.
    EXPECT_TRUE(EHMI_Abort().isSilentAbort());
    EXPECT_TRUE(ESpecialAbort().isSilentAbort());
    EXPECT_FALSE(EDetectUnknownDevice().isSilentAbort());
    EXPECT_EQ(EHMI_Abort().message(), "Abort");
    EXPECT_EQ(ESpecialAbort().message(), "Abort operation");
}
