#include "FullDisk.h"
#include "IniFile.h"
#include "TempDir.h"

#include <QFile>

class IniFileTest : public TTempDirTest
{
};

TEST_F(IniFileTest, ReadsWithProfileSemantics)
{
    writeFile("s.ini",
              "[Modbus Port]\r\nBaud = 19200 \r\nPort=\"COM 3\"\r\nRetries=abc\r\nHex=$1F\r\n"
              "Flag=7\r\nOff=0\r\n[modbus port]\r\nBaud=300\r\nLate=1\r\n");
    const TIniFile ini(path("s.ini"));
    EXPECT_EQ(ini.ReadInteger("MODBUS PORT", "baud", 0), 19200) << "case-insensitive, trimmed";
    EXPECT_EQ(ini.ReadString("Modbus Port", "Port", ""), "COM 3") << "enclosing quotes dropped";
    EXPECT_EQ(ini.ReadInteger("Modbus Port", "Retries", 3), 3) << "junk gives the default";
    EXPECT_EQ(ini.ReadInteger("Modbus Port", "Hex", 0), 31);
    EXPECT_TRUE(ini.ReadBool("Modbus Port", "Flag", false)) << "any non-zero integer is true";
    EXPECT_FALSE(ini.ReadBool("Modbus Port", "Off", true));
    EXPECT_FALSE(ini.ReadBool("Modbus Port", "Late", false)) << "only the first section counts";
    EXPECT_EQ(ini.ReadString("Missing", "Key", "def"), "def");
    EXPECT_EQ(TIniFile(path("absent.ini")).ReadInteger("A", "B", 42), 42);
}

TEST_F(IniFileTest, WritesKeepOtherLinesAndSpelling)
{
    const QByteArray original = "; comment\r\n[Application]\r\nCheckFonts=1\r\nweird = x\r\n\r\n"
                                "[Express]\r\nExpressOnStartup=0\r\n";
    writeFile("s.ini", original);
    TIniFile ini(path("s.ini"));
    ASSERT_TRUE(ini.WriteString("APPLICATION", "WEIRD", "y"));
    ASSERT_TRUE(ini.WriteBool("application", "ShowRemainingTime", true));
    ASSERT_TRUE(ini.WriteInteger("Position", "Top", -5));
    EXPECT_EQ(readFile("s.ini"),
              "; comment\r\n[Application]\r\nCheckFonts=1\r\nweird=y\r\n"
              "ShowRemainingTime=1\r\n\r\n[Express]\r\nExpressOnStartup=0\r\n\r\n"
              "[Position]\r\nTop=-5\r\n");
    EXPECT_EQ(ini.ReadInteger("position", "top", 0), -5);
}

TEST_F(IniFileTest, SeesChangesMadeByOthersAndReportsWriteFailure)
{
    TIniFile ini(path("s.ini"));
    ASSERT_TRUE(ini.WriteInteger("A", "B", 1));
    writeFile("s.ini", "[A]\nB=2\n");
    EXPECT_EQ(ini.ReadInteger("A", "B", 0), 2);

    TIniFile unwritable(path("no/such/folder/s.ini"));
    EXPECT_FALSE(unwritable.WriteInteger("A", "B", 1));
    EXPECT_FALSE(unwritable.LastError().isEmpty());
}

TEST_F(IniFileTest, UntouchedLinesKeepTheirBytes)
{
    struct Case
    {
        const char* name;
        QByteArray before;
        const char* section;
        const char* key;
        const char* value;
        QByteArray after;
    };
    const Case cases[] = {
        {"a Windows-1252 line elsewhere in the section",
         "[Well]\r\nWellName=M\xFCller\r\nDepth=1\r\n", "Well", "Depth", "2",
         "[Well]\r\nWellName=M\xFCller\r\nDepth=2\r\n"},
        {"mixed line ends and no end on the last line", "[A]\nx=1\r\ny=2\rz=3", "A", "y", "9",
         "[A]\nx=1\r\ny=9\rz=3"},
        {"a key added after a last line without an end", "[A]\nx=1", "A", "n", "5",
         "[A]\nx=1\nn=5\n"},
        {"a byte-order mark and a UTF-8 line", "\xEF\xBB\xBF[A]\nname=Gr\xC3\xBC\xC3\x9F\nk=0\n",
         "A", "k", "1", "\xEF\xBB\xBF[A]\nname=Gr\xC3\xBC\xC3\x9F\nk=1\n"},
        {"junk before and after the sections", "\xFF\xFE\x01junk\r\r\n\x80\x81\n[B]\nq=1\n\xC3(",
         "B", "q", "2", "\xFF\xFE\x01junk\r\r\n\x80\x81\n[B]\nq=2\n\xC3("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("s.ini", c.before);
        TIniFile ini(path("s.ini"));
        ASSERT_TRUE(ini.WriteString(c.section, c.key, c.value));
        EXPECT_EQ(readFile("s.ini"), c.after);
        // Written again, nothing grows.
        ASSERT_TRUE(ini.WriteString(c.section, c.key, c.value));
        EXPECT_EQ(readFile("s.ini"), c.after);
    }
}

TEST_F(IniFileTest, ALineThatIsNoUtf8IsReadAsWindows1252)
{
    writeFile("s.ini", "[Well]\nWellName=M\xFCller \x80\x9C\nOther=Gr\xC3\xBC\xC3\x9F\n");
    const TIniFile ini(path("s.ini"));
    EXPECT_EQ(ini.ReadString("Well", "WellName", ""), QString::fromUtf8("Müller €œ"));
    EXPECT_EQ(ini.ReadString("Well", "Other", ""), QString::fromUtf8("Grüß"));
}

TEST_F(IniFileTest, EveryReadSeesTheFileAsItIsNow)
{
    writeFile("s.ini", "[A]\nB=1\n");
    TIniFile ini(path("s.ini"));
    EXPECT_EQ(ini.ReadInteger("A", "B", 0), 1);
    // Rewritten in place with the same size at once, and replaced by another file.
    writeFile("s.ini", "[A]\nB=2\n");
    EXPECT_EQ(ini.ReadInteger("A", "B", 0), 2);
    writeFile("t.ini", "[A]\nB=3\n");
    ASSERT_TRUE(QFile::remove(path("s.ini")));
    ASSERT_TRUE(QFile::rename(path("t.ini"), path("s.ini")));
    EXPECT_EQ(ini.ReadInteger("A", "B", 0), 3);
    ASSERT_TRUE(QFile::remove(path("s.ini")));
    EXPECT_EQ(ini.ReadInteger("A", "B", 0), 0);
}

namespace {
class IniFileFullDisk : public TFullDiskTest
{
};
} // namespace

TEST_P(IniFileFullDisk, AWriteThatFailsKeepsEveryLineAndSaysWhy)
{
    const QByteArray old = "[COM Ports]\nCOM99=/tmp/rv500sim/line\n[Application]\nAppDir=/a/\n";
    const TFullDiskRun run =
        Run([&](const QString& dir) { WritePlainFile(dir + QStringLiteral("/rvdesk.INI"), old); },
            [](const QString& dir) {
                TIniFile ini(dir + QStringLiteral("/rvdesk.INI"));
                return ini.WriteString("Application", "AppDir", "/b/") ? QStringLiteral("written")
                                                                       : ini.LastError();
            });
    RV_SKIP_OR_FAIL_UNLESS_RAN(run);
    EXPECT_EQ(run.Files, (std::map<QString, QByteArray>{{QStringLiteral("rvdesk.INI"), old}}));
    EXPECT_EQ(run.Reported, run.Folder + QStringLiteral("/rvdesk.INI: ") + Reason());
}
RV_FULL_DISK_WAYS(IniFileFullDisk);
