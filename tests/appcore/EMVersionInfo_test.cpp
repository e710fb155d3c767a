/*
 * Checks that TEMVersionInfo reads the standard and the program's own keys from a version block
 * written into a temporary ELF file. It also checks that a new name given through
 * SetRetrieveFilename replaces the old values, and that a missing or non-binary file reports no
 * block. A default-built object reads the running test program instead.
 */
#include "EMVersionInfo.h"

#include "TempDir.h"
#include "VersionElf.h"
#include <QCoreApplication>

class VersionInfoTest : public TTempDirTest
{
};

TEST_F(VersionInfoTest, ReadsStandardAndOwnKeysAndReloadsOnANewName)
{
    // Besides the standard keys, this block holds the three own keys: ReleaseType, ReleaseBuild
    // and PreReleaseVersion.
    ASSERT_TRUE(WriteVersionElf(path("beta"), "ProductName=RVDESK\nFileVersion=2.1.0.70\n"
                                              "ReleaseType=beta\nReleaseBuild=70\n"
                                              "PreReleaseVersion=3\n"));
    ASSERT_TRUE(WriteVersionElf(path("bare"), "ProductName=Other\nFileVersion=1.0.0.1\n"));
    TEMVersionInfo info(path("beta"));
    EXPECT_TRUE(info.HasVersionInfo());
    EXPECT_EQ(info.ProductName(), "RVDESK");
    EXPECT_EQ(info.FileVersion(), "2.1.0.70");
    EXPECT_EQ(info.ReleaseType(), "beta");
    EXPECT_EQ(info.ReleaseBuild(), "70");
    EXPECT_EQ(info.PreReleaseVersion(), "3");
    EXPECT_TRUE(info.FileDate().isValid());

    // A block without the own keys reads "N/A"; a missing standard key reads empty.
    info.SetRetrieveFilename(path("bare"));
    EXPECT_EQ(info.ProductName(), "Other");
    EXPECT_EQ(info.CompanyName(), "");
    EXPECT_EQ(info.ReleaseType(), "N/A");
    EXPECT_EQ(info.ReleaseBuild(), "N/A");
    EXPECT_EQ(info.PreReleaseVersion(), "N/A");

    // No block at all (a missing file, a file that is no binary): everything empty.
    for (const QString& name : {path("missing"), path("text")}) {
        // "text" is written on every pass, so it already exists when the second pass points the
        // object at it. Its key-like content must still yield no block.
        writeFile("text", "ReleaseType=production\n");
        info.SetRetrieveFilename(name);
        EXPECT_FALSE(info.HasVersionInfo()) << name.toStdString();
        EXPECT_EQ(info.ReleaseType(), "");
        EXPECT_EQ(info.ProductName(), "");
    }
}

TEST_F(VersionInfoTest, AnEmptyNameReadsTheProgramFile)
{
    TEMVersionInfo info;
    EXPECT_EQ(info.FileName(), QCoreApplication::applicationFilePath());
    // Compares against ReadOwnVersionBlock, so the test holds whether or not the test binary
    // carries a version block.
    EXPECT_EQ(info.HasVersionInfo(), ReadOwnVersionBlock().has_value());
}
