// Port problems told apart by the system: a missing path, a path that is no serial device, a
// port the user may not open (with the group that owns it), one another program holds; and the
// texts the user reads for each.
#include "TempDir.h"
#include "pd_porterrors.h"
#include "rv500sim.h"

#include <grp.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

class PortErrors : public TTempDirTest
{
};

TEST_F(PortErrors, TheSystemTellsWhyAPortDidNotOpen)
{
    writeFile("plain-file", "not a port");
    QDir(tmp.path()).mkdir("folder");
    TRv500Sim sim; // a pseudo-terminal the system opens: only another program's hold remains
    struct
    {
        QString path;
        TPortErrorKind kind;
        const char* reason;
    } const cases[] = {
        {path("no-such-port"), TPortErrorKind::NotFound, "No such file or directory"},
        {QString(), TPortErrorKind::NotFound, "No such file or directory"},
        {path("plain-file"), TPortErrorKind::NotSerial, "it is not a serial device"},
        {path("folder"), TPortErrorKind::NotSerial, "Is a directory"},
        {sim.DevicePath(), TPortErrorKind::InUse, "Device or resource busy"},
    };
    for (const auto& c : cases) {
        const auto [kind, message] = DiagnoseOpenFailure(c.path, "Device or resource busy");
        EXPECT_EQ(int(kind), int(c.kind)) << c.path.toStdString();
        EXPECT_EQ(message, QStringLiteral("Cannot open %1: %2").arg(c.path, c.reason));
    }
}

TEST_F(PortErrors, APortTheUserMayNotOpenNamesItsGroup)
{
    writeFile("ttyLocked", "");
    const QByteArray file = QFile::encodeName(path("ttyLocked"));
    ASSERT_EQ(::chmod(file.constData(), 0660), 0);
    const group* g = ::getgrnam("dialout");
    const gid_t gid = g ? g->gr_gid : 20;
    ASSERT_EQ(::chown(file.constData(), 0, gid), 0) << "the tests run as root";
    ASSERT_EQ(::chmod(QFile::encodeName(tmp.path()).constData(), 0755), 0);
    // Another user opens it: the file-system user of one thread changes, the rest stays.
    std::pair<TPortErrorKind, QString> result;
    std::thread([&] {
        ::setfsuid(65534);
        ::setfsgid(65534);
        result = DiagnoseOpenFailure(path("ttyLocked"), "Permission denied");
    }).join();
    EXPECT_EQ(int(result.first), int(TPortErrorKind::NoPermission));
    EXPECT_EQ(result.second,
              QStringLiteral("Cannot open %1: Permission denied (the port belongs to the group "
                             "\"%2\")")
                  .arg(path("ttyLocked"), g ? QString("dialout") : QString::number(gid)));
}

TEST(PortProblemTexts, EachKindNamesItsCauseAndKeepsTheDetail)
{
    const QString detail = "Cannot open /dev/ttyUSB0: detail";
    struct
    {
        std::exception_ptr error;
        const char* start;
    } const cases[] = {
        {MakePortError(TPortErrorKind::NotFound, detail),
         "The configured serial port (COM3) could not be found.\r\rUse Select COM Port..."},
        {MakePortError(TPortErrorKind::InUse, detail),
         "The serial port COM3 is in use by another program."},
        {MakePortError(TPortErrorKind::NoPermission, detail),
         "You are not allowed to use the serial port COM3.\r\rAsk the system's administrator to "
         "add your user to the group that owns the port"},
        {MakePortError(TPortErrorKind::NotSerial, detail),
         "The configured port COM3 is not a serial port."},
        {MakePortError(TPortErrorKind::IO, detail), "The serial port COM3 failed."},
    };
    for (const auto& c : cases) {
        try {
            std::rethrow_exception(c.error);
        } catch (const ESerialPortError& e) {
            const QString text = PortProblemText(e, 3);
            EXPECT_TRUE(text.startsWith(c.start)) << text.toStdString();
            EXPECT_TRUE(text.endsWith("\r\r" + detail)) << text.toStdString();
            EXPECT_FALSE(text.contains("restart")) << "no cause is guessed";
        }
    }
}
