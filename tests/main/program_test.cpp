// The program as a user starts it: a real process, its folders, its daily log, the single
// instance, signals and the missing bundle.
#include "IniFile.h"
#include "TempDir.h"
#include "VersionBlock.h"
#include "XSession.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

class ProgramTest : public TTempDirTest
{
  protected:
    void SetUp() override
    {
        QDir().mkpath(path("app"));
        QDir().mkpath(path("home"));
        QDir().mkpath(path("run"));
        QDir().mkpath(path("tmp"));
        QFile::setPermissions(path("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner);
        for (const char* f : {"rvdesk", "rvdeskr.rcc", "libcolophon.so"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(RVDESK_BIN_DIR "/") + f, path("app/") + f)) << f;
    }
    std::unique_ptr<QProcess> start(const QProcessEnvironment& extra = {})
    {
        auto p = std::make_unique<QProcess>();
        start(*p, extra);
        return p;
    }
    void start(QProcess& process, const QProcessEnvironment& extra = {})
    {
        QProcess* p = &process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& name : extra.keys())
            env.insert(name, extra.value(name));
        env.insert("HOME", path("home"));
        env.insert("XDG_RUNTIME_DIR", path("run"));
        // What a program that is killed leaves of its temporary files stays with the test.
        env.insert("TMPDIR", path("tmp"));
        env.insert("QT_QPA_PLATFORM", extra.value("QT_QPA_PLATFORM", "offscreen"));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(path("app/rvdesk"), {});
        EXPECT_TRUE(p->waitForStarted(10000));
    }
    QString todaysLog() const
    {
        return QString::fromUtf8(
            readFile("app/logs/" + QDate::currentDate().toString("yyyyMMdd") + ".log"));
    }
    // Until the daily log holds the text, or the text that many times.
    bool waitForLog(const QString& text, int ms = 20000, qsizetype times = 1) const
    {
        for (int waited = 0; waited < ms; waited += 50) {
            if (todaysLog().count(text) >= times)
                return true;
            QThread::msleep(50);
        }
        return false;
    }
};

TEST_F(ProgramTest, StartsCreatesItsFilesAndEndsInOrderOnSigterm)
{
    auto p = start();
    ASSERT_TRUE(waitForLog("Application startup")) << p->readAll().constData();
    EXPECT_TRUE(QFileInfo(path("home/Ostra log data/RV-500")).isDir());
    ::kill(pid_t(p->processId()), SIGTERM);
    ASSERT_TRUE(p->waitForFinished(20000));
    EXPECT_EQ(p->exitCode(), 0) << p->readAll().constData();
    EXPECT_TRUE(todaysLog().endsWith("> Application shutdown\r\n-----\r\n"))
        << todaysLog().toStdString();
    EXPECT_EQ(TIniFile(path("app/rvdesk.INI")).ReadString("Application", "AppDir", ""),
              path("app/"));
}

// Numbers in the settings file that no key allows: the program starts all the same, on the
// defaults, and says which values it refused.
TEST_F(ProgramTest, StartsWithTheDefaultsInPlaceOfNumbersOutsideTheirRanges)
{
    writeFile("app/rvdesk.INI", "[Modbus Port]\nPort=257\nTimeout=2147483647\n"
                                "Retries=2147483647\nTimeoutExtend=1000000000\n");
    writeFile("app/debug.key", "-CODESITEVIEWER\n");
    auto p = start();
    ASSERT_TRUE(waitForLog("Application startup")) << p->readAll().constData();
    ::kill(pid_t(p->processId()), SIGTERM);
    ASSERT_TRUE(p->waitForFinished(20000));
    EXPECT_EQ(p->exitCode(), 0);
    const QByteArray out = p->readAll();
    for (const char* refused :
         {"[Modbus Port] Port=257 lies outside 0..99; 0 used",
          "[Modbus Port] Timeout=2147483647 lies outside 0..1000000; 100 used",
          "[Modbus Port] Retries=2147483647 lies outside 0..1000; 2 used",
          "[Modbus Port] TimeoutExtend=1000000000 lies outside 0..1000000"})
        EXPECT_TRUE(out.contains(refused)) << refused << "\n" << out.constData();
}

// A settings file that is there but cannot be read: the program starts on the defaults (a FIFO
// in its place does not hold the start), says once why the file was not read, and leaves the
// file as it was at exit instead of writing its one key over everything the file holds. Root
// reads any file, so under root the program runs as an unprivileged user.
TEST_F(ProgramTest, ASettingsFileThatCannotBeReadIsLeftAsItIs)
{
    const bool root = ::geteuid() == 0;
    if (root) {
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(tmp.path().toStdString()))
            ASSERT_EQ(::lchown(entry.path().c_str(), 65534, 65534), 0) << entry.path();
        ASSERT_EQ(::chown(QFile::encodeName(tmp.path()).constData(), 65534, 65534), 0);
    }
    writeFile("app/debug.key", "-CODESITEVIEWER\n");
    const QString ini = path("app/rvdesk.INI");
    const QByteArray iniPath = QFile::encodeName(ini);
    const QByteArray settings = "[COM Ports]\nCOM7=/dev/pts/9\n[Modbus Port]\nPort=7\n";
    struct Case
    {
        const char* name;
        std::function<void()> make;
        QString reason;
    };
    const Case cases[] = {
        {"no permission to read it",
         [&] {
             writeFile("app/rvdesk.INI", settings);
             ASSERT_EQ(::chmod(iniPath.constData(), 0200), 0);
             // The user's own file, which they may write but not read.
             if (root) {
                 ASSERT_EQ(::chown(iniPath.constData(), 65534, 65534), 0);
             }
         },
         qt_error_string(EACCES)},
        {"a FIFO in its place", [&] { ASSERT_EQ(::mkfifo(iniPath.constData(), 0644), 0); },
         "not a regular file"},
        {"a folder in its place", [&] { ASSERT_TRUE(QDir().mkdir(ini)); }, "not a regular file"},
        {"a link to itself", [&] { ASSERT_EQ(::symlink("rvdesk.INI", iniPath.constData()), 0); },
         qt_error_string(ELOOP)},
    };
    // What is in the file's place: its kind, mode and bytes.
    const auto state = [&] {
        struct stat st
        {
        };
        if (::lstat(iniPath.constData(), &st) != 0)
            return QByteArray("nothing");
        // Reading a FIFO would wait for a writer.
        return QByteArray::number(st.st_mode, 8) + ' ' +
               (S_ISREG(st.st_mode) ? readFile("app/rvdesk.INI") : QByteArray());
    };
    qsizetype runs = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        const QByteArray before = state();
        auto p = std::make_unique<QProcess>();
        if (root)
            p->setChildProcessModifier([] {
                if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                    ::_exit(126);
            });
        start(*p);
        ASSERT_TRUE(waitForLog("Application startup", 20000, ++runs)) << p->readAll().constData();
        ::kill(pid_t(p->processId()), SIGTERM);
        ASSERT_TRUE(p->waitForFinished(20000));
        EXPECT_EQ(p->exitCode(), 0);
        const QString out = QString::fromUtf8(p->readAll());
        EXPECT_EQ(out.count("Settings not read: " + ini + ": " + c.reason), 1) << out.toStdString();
        // The window's place and the application folder at exit: each refused write is traced.
        EXPECT_GE(out.count("Settings not written: " + ini +
                            ": left as it is, since it could not be read: " + c.reason),
                  2)
            << out.toStdString();
        EXPECT_EQ(state(), before);
        ASSERT_TRUE(QFileInfo(ini).isDir() ? QDir().rmdir(ini)
                                           : ::unlink(iniPath.constData()) == 0);
    }
}

TEST_F(ProgramTest, SecondInstanceSignalsTheFirstAndEnds)
{
    writeFile("app/debug.key", "-CODESITEVIEWER\n"); // the first one traces to standard error
    auto first = start();
    ASSERT_TRUE(waitForLog("Application startup"));
    auto second = start();
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(todaysLog().count("Application startup"), 1) << "the second one built no window";
    ::kill(pid_t(first->processId()), SIGINT);
    ASSERT_TRUE(first->waitForFinished(20000));
    EXPECT_TRUE(first->readAll().contains("brought to front")) << "message 300 reached the first";
}

TEST_F(ProgramTest, AllowMultipleInstancesLetsBothRun)
{
    writeFile("app/debug.key", "-allowmultipleinstances\n");
    auto first = start();
    ASSERT_TRUE(waitForLog("Application startup"));
    auto second = start();
    ASSERT_FALSE(second->waitForFinished(1500)) << "the second one keeps running";
    ASSERT_TRUE(waitForLog("Application startup")); // already true; both write the same file
    for (auto* p : {first.get(), second.get()}) {
        ::kill(pid_t(p->processId()), SIGTERM);
        ASSERT_TRUE(p->waitForFinished(20000));
    }
    EXPECT_EQ(todaysLog().count("Application startup"), 2);
    EXPECT_EQ(todaysLog().count("Application shutdown"), 2);
}

TEST_F(ProgramTest, MissingBundleEndsBeforeAnyForm)
{
    QFile::remove(path("app/rvdeskr.rcc"));
    auto p = start();
    // The box "Error" / "Missing file: rvdeskr.rcc" is up (it is also written to standard error);
    // no form was made. Closing the box ends the program.
    QByteArray out;
    for (int waited = 0; waited < 20000 && !out.contains("Missing file: rvdeskr.rcc");
         waited += 50) {
        p->waitForReadyRead(50);
        out += p->readAll();
    }
    EXPECT_TRUE(out.contains("Error: Missing file: rvdeskr.rcc")) << out.constData();
    EXPECT_FALSE(todaysLog().contains("Application startup"));
    p->kill();
    p->waitForFinished(5000);
}

TEST(VersionBlockTest, TheProgramCarriesItsVersionBlock)
{
    const auto block = ReadVersionBlock(QStringLiteral(RVDESK_BIN_DIR "/rvdesk"));
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(block->at("ProductName"), "RVDESK");
    EXPECT_FALSE(block->at("FileVersion").isEmpty());
    EXPECT_TRUE(block->count("ReleaseType"));
    EXPECT_FALSE(ReadVersionBlock(QStringLiteral(RVDESK_BIN_DIR "/rvdeskr.rcc")).has_value());
    EXPECT_FALSE(ReadVersionBlock(QStringLiteral("/no/such/file")).has_value());
}

TEST_F(ProgramTest, ACrashLeavesAReportInTheLogFolder)
{
    // A sanitizer's own handler is set aside: the program's reporter hands the signal on to
    // the handler it found, which must end the program by the signal.
    QProcessEnvironment sanitizer;
    sanitizer.insert("ASAN_OPTIONS", qEnvironmentVariable("ASAN_OPTIONS") + ":handle_segv=0");
    auto p = start(sanitizer);
    ASSERT_TRUE(waitForLog("Application startup"));
    ::kill(pid_t(p->processId()), SIGSEGV);
    ASSERT_TRUE(p->waitForFinished(20000));
    EXPECT_EQ(p->exitStatus(), QProcess::CrashExit) << "the signal still ends the program";
    const QStringList reports = QDir(path("app/logs")).entryList({"CrashReport-*.txt"});
    ASSERT_EQ(reports.size(), 1) << p->readAll().constData();
    const QString report = QString::fromUtf8(readFile("app/logs/" + reports[0]));
    EXPECT_TRUE(report.startsWith("RV-500 Error\n")) << report.toStdString();
    EXPECT_TRUE(report.contains("Signal 11 (SIGSEGV)"));
}

// Under a window manager the window reopens with its frame where it was left: the settings' Top
// and Left are the frame's top-left, written at the close and placed at the next start, also
// after the window manager has moved the window.
TEST_F(ProgramTest, TheWindowReopensWithItsFrameWhereItWasLeft)
{
    if (const QStringList missing = TXSession::MissingTools(); !missing.isEmpty())
        GTEST_SKIP() << "not installed: " << missing.join(", ").toStdString();
    TXSession x;
    ASSERT_FALSE(x.Display().isEmpty()) << "no X display with a window manager came up";
    // A port that cannot be opened: the program says so in a box and stays on its welcome screen.
    writeFile("app/rvdesk.INI", "[COM Ports]\nCOM9=/nonexistent/line\n[Modbus Port]\nPort=9\n"
                                "[Position]\nTop=90\nLeft=100\n");
    QProcessEnvironment xcb;
    xcb.insert("DISPLAY", x.Display());
    xcb.insert("QT_QPA_PLATFORM", "xcb");
    // The main window's frame once it stands still (or is where it should be), polled.
    const auto frame = [&](std::optional<QPoint> expected = {}) {
        std::optional<QPoint> last;
        for (int waited = 0; waited < 15000; waited += 200) {
            std::optional<QPoint> now;
            if (const auto window = x.Window("^RVDESK$"))
                now = x.FrameTopLeft(*window);
            if (now && (expected ? *now == *expected : now == last))
                return now;
            last = now;
            QThread::msleep(200);
        }
        return last;
    };
    const auto endAndReadPosition = [&](QProcess& p) {
        ::kill(pid_t(p.processId()), SIGTERM);
        EXPECT_TRUE(p.waitForFinished(20000));
        const TIniFile ini(path("app/rvdesk.INI"));
        return QPoint(ini.ReadInteger("Position", "Left", -1),
                      ini.ReadInteger("Position", "Top", -1));
    };

    auto first = start(xcb);
    ASSERT_TRUE(waitForLog("Application startup")) << first->readAll().constData();
    EXPECT_EQ(frame(QPoint(100, 90)), QPoint(100, 90)) << "the frame at the saved place";
    const auto window = x.Window("^RVDESK$");
    ASSERT_TRUE(window.has_value());
    x.Move(*window, QPoint(300, 200));
    std::optional<QPoint> moved;
    for (int waited = 0; waited < 10000 && (!moved || *moved == QPoint(100, 90)); waited += 200) {
        QThread::msleep(200);
        moved = frame();
    }
    ASSERT_TRUE(moved && *moved != QPoint(100, 90)) << "the window manager did not move it";
    EXPECT_EQ(endAndReadPosition(*first), *moved) << "the frame's top-left is saved";

    auto second = start(xcb);
    EXPECT_EQ(frame(*moved), *moved) << "the frame where it was left";
    EXPECT_EQ(endAndReadPosition(*second), *moved);
}
