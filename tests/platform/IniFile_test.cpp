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
