/*
 * Tests TAppInfo built from a program path and a home folder. It covers the folders it derives and
 * creates, its settings and config file names, and the global AppInfo pointer set while it lives.
 * It also covers switches in debug.key, the error raised when a folder cannot be made, reading a
 * damaged INI without changing it, and how data-log names are resolved. SetUp creates bin/ in each
 * test's temporary folder before any TAppInfo is built.
 */
#include "Exceptions.h"
#include "TempDir.h"
#include "app_info.h"

class AppInfoTest : public TTempDirTest
{
  protected:
    QString program() const { return path("bin/rvdesk"); }
    void SetUp() override { QDir().mkpath(path("bin")); }
};

TEST_F(AppInfoTest, FoldersSettingsFileAndAppDirWrittenAtExit)
{
    {
        TAppInfo info(program(), path("home"));
        EXPECT_EQ(info.AppDir, path("bin/"));
        EXPECT_EQ(info.LogDir, path("bin/logs/"));
        EXPECT_EQ(info.DataDir, path("home/Ostra log data/RV-500/"));
        EXPECT_TRUE(QFileInfo(info.LogDir).isDir());
        EXPECT_TRUE(QFileInfo(info.DataDir).isDir());
        EXPECT_EQ(info.IniFileName(), path("bin/rvdesk.INI"));
        EXPECT_EQ(info.ConfigFileName(), path("bin/rvdesk.CFG"));
        EXPECT_FALSE(info.DebugMode);
        EXPECT_EQ(AppInfo, &info);
        // 1024 is the width read back when the INI holds no stored position.
        EXPECT_EQ(info.ReadPosition().Width, 1024);
    }
    EXPECT_EQ(AppInfo, nullptr);
    EXPECT_EQ(TIniFile(path("bin/rvdesk.INI")).ReadString("Application", "AppDir", ""),
              path("bin/"));
}

// Any debug.key, even an empty one, sets DebugMode. A switch matches without regard to case but
// only as a whole line, with CRLF or LF endings. DebugKeyStartingWith returns the whole matching
// line, so "TCP" finds "tcp[Host=h;Port=1]".
TEST_F(AppInfoTest, DebugKeySwitches)
{
    struct Case
    {
        QByteArray file;
        bool viewer, allowMultiple;
        QString tcp;
    };
    const Case cases[] = {
        {"-codesiteviewer\r\n", true, false, {}},
        {"", false, false, {}},
        {"-ALLOWMULTIPLEINSTANCES\ntcp[Host=h;Port=1]\n", false, true, "tcp[Host=h;Port=1]"},
        {" -CODESITEVIEWER\n", false, false, {}}, // a switch is a whole line
    };
    for (const Case& c : cases) {
        writeFile("bin/debug.key", c.file);
        TAppInfo info(program(), path("home"));
        EXPECT_TRUE(info.DebugMode) << "an empty file still sets debug mode";
        EXPECT_EQ(info.HasDebugKey(kSwitchCodeSiteViewer), c.viewer) << c.file.constData();
        EXPECT_EQ(info.HasDebugKey(kSwitchAllowMultipleInstances), c.allowMultiple);
        EXPECT_EQ(info.DebugKeyStartingWith("TCP"), c.tcp);
    }
}

TEST_F(AppInfoTest, AFolderThatCannotBeMadeNamesItAndTheReason)
{
    // A plain file named home makes the data folder impossible to create. The message must name
    // the full folder and the system's reason, and either of two reason texts is accepted because
    // the wording differs between systems.
    writeFile("home", "a file where the home folder should be");
    try {
        TAppInfo info(program(), path("home"));
        FAIL() << "expected EOSError";
    } catch (const EOSError& e) {
        EXPECT_TRUE(e.message().contains(path("home/Ostra log data/RV-500/"))) << e.what();
        EXPECT_TRUE(e.message().contains("Not a directory") || e.message().contains("File exists"))
            << e.what();
    }
}

TEST_F(AppInfoTest, JunkSettingsGiveDefaultsAndAreNotRewritten)
{
    const QByteArray junk =
        "[modbus PORT]\r\nBaud=fast\r\nTimeout=\r\ngarbage line\r\n[Position\r\n";
    writeFile("bin/rvdesk.INI", junk);
    TAppInfo info(program(), path("home"));
    // "fast" is not a number and Timeout is empty, so both reads fall back to the defaults passed
    // in.
    EXPECT_EQ(info.ReadInteger("Modbus Port", "Baud", 9600), 9600);
    EXPECT_EQ(info.ReadInteger("Modbus Port", "Timeout", 5000), 5000);
    EXPECT_EQ(readFile("bin/rvdesk.INI"), junk) << "reads never touch the file";
}

TEST_F(AppInfoTest, TheDataLogLiesUnderTheDataFolderUnlessAFolderIsGiven)
{
    TAppInfo info(program(), path("home"));
    const QString folder = path("home/Ostra log data/RV-500/Auto-Logging Files/");
    EXPECT_EQ(info.DefaultDataLogFileName(), folder + "data.log");
    EXPECT_EQ(info.DataLogFileName("polls.log"), folder + "polls.log");
    // The name is trimmed and reduced to its file part, so " sub/../x.log " becomes x.log under
    // the data folder. An empty name gives data.log, and an absolute path is kept as given.
    EXPECT_EQ(info.DataLogFileName(" sub/../x.log "), folder + "x.log");
    EXPECT_EQ(info.DataLogFileName(""), folder + "data.log");
    EXPECT_EQ(info.DataLogFileName(path("elsewhere/d.log")), path("elsewhere/d.log"));
}
