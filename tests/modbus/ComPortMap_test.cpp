#include "ComPortMap.h"
#include "FullDisk.h"
#include "IniFile.h"
#include "TempDir.h"
#include "TraceRecorder.h"

#include <gtest/gtest.h>

namespace {
class ComPorts : public TTempDirTest
{
  protected:
    std::vector<TSystemPort> listed;
    TComPortMap map()
    {
        return TComPortMap(path("rv.ini"), [this] { return listed; });
    }
    QString entry(int n) const
    {
        return TIniFile(path("rv.ini"))
            .ReadString(QStringLiteral("COM Ports"), QStringLiteral("COM%1").arg(n), QString());
    }
};
} // namespace

TEST_F(ComPorts, SettingsEntriesComeFirstEvenForUnlistedDevices)
{
    writeFile("rv.ini", "[COM Ports]\nCOM9=/dev/pts/7\ncom1=/dev/ttyUSB3\n");
    listed = {{"/dev/ttyS0", "serial8250", "platform", {}}};
    auto m = map();
    EXPECT_EQ(m.DevicePath(9), QStringLiteral("/dev/pts/7"));
    EXPECT_EQ(m.DevicePath(1), QStringLiteral("/dev/ttyUSB3"));
    EXPECT_EQ(m.ComNumber(QStringLiteral("/dev/pts/7")), 9);
    // ttyS0 would be COM1, which the settings gave away: it gets the lowest free number.
    const auto ports = m.Ports();
    ASSERT_EQ(ports.size(), 3u);
    EXPECT_EQ(ports[1].Number, 2);
    EXPECT_EQ(ports[1].Path, QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(ports[1].Kind, TComPortKind::pkBuiltIn);
    EXPECT_TRUE(ports[1].Listed);
    EXPECT_FALSE(ports[0].Listed);
}

TEST_F(ComPorts, BuiltInPortsKeepTheirNumbers)
{
    listed = {{"/dev/ttyS0", "serial8250", "platform", {}},
              {"/dev/ttyS3", "serial8250", "pnp", {}}};
    auto m = map();
    EXPECT_EQ(m.DevicePath(1), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(m.DevicePath(4), QStringLiteral("/dev/ttyS3"));
    EXPECT_EQ(m.ComNumber(QStringLiteral("/dev/ttyS3")), 4);
    EXPECT_EQ(m.DevicePath(7), QStringLiteral("/dev/ttyS6")); // by the rule, listed or not
    EXPECT_EQ(m.DevicePath(0), QString());
    EXPECT_EQ(m.DevicePath(100), QString());
    EXPECT_TRUE(entry(1).isEmpty()); // nothing to remember
}

TEST_F(ComPorts, TtySNumbersThatDoNotParseOrLieOutsideTheRangeGetNoNumberByTheRule)
{
    const char* const paths[] = {"/dev/ttyS99999999999", "/dev/ttyS4294967296", "/dev/ttyS99",
                                 "/dev/ttyS2147483647"};
    auto m = map();
    for (const char* p : paths)
        EXPECT_EQ(m.ComNumber(QString::fromLatin1(p)), 0) << p;
    // Listed, they are numbered like any other port, never as COM 1.
    listed = {{"/dev/ttyS99999999999", "serial8250", "platform", {}},
              {"/dev/ttyS0", "serial8250", "platform", {}}};
    EXPECT_EQ(m.ComNumber(QStringLiteral("/dev/ttyS0")), 1);
    EXPECT_EQ(m.ComNumber(QStringLiteral("/dev/ttyS99999999999")), 2);
    EXPECT_EQ(m.ComNumber(QStringLiteral("/dev/ttyS98")), 99);
}

TEST_F(ComPorts, OtherPortsAreNumberedAtFirstSightAndKeepTheirNumber)
{
    listed = {{"/dev/ttyS0", "serial8250", "platform", {}},
              {"/dev/ttyUSB0", "ftdi_sio", "usb-serial", "/dev/serial/by-id/usb-FTDI_A1-if00"},
              {"/dev/ttyACM0", "cdc_acm", "usb", {}}};
    auto first = map();
    const auto ports = first.Ports();
    ASSERT_EQ(ports.size(), 3u);
    EXPECT_EQ(ports[1].Number, 2);
    EXPECT_EQ(ports[1].Path, QStringLiteral("/dev/ttyACM0"));
    EXPECT_EQ(ports[2].Number, 3);
    EXPECT_EQ(ports[2].Path, QStringLiteral("/dev/serial/by-id/usb-FTDI_A1-if00"));
    EXPECT_EQ(ports[2].Kind, TComPortKind::pkUsb);
    EXPECT_EQ(entry(3), QStringLiteral("/dev/serial/by-id/usb-FTDI_A1-if00"));
    EXPECT_EQ(entry(2), QStringLiteral("/dev/ttyACM0"));
    // Replugged as ttyUSB1 and listed first now: the stable name keeps COM 3.
    listed = {{"/dev/ttyUSB1", "ftdi_sio", "usb-serial", "/dev/serial/by-id/usb-FTDI_A1-if00"}};
    EXPECT_EQ(map().DevicePath(3), QStringLiteral("/dev/serial/by-id/usb-FTDI_A1-if00"));
    EXPECT_EQ(TComPortMap::KindText(TComPortKind::pkUsb), QStringLiteral("USB Serial Port"));
}

namespace {
class ComPortsFullDisk : public TFullDiskTest
{
};
} // namespace

// A port seen for the first time keeps its number for this run even when the settings file
// cannot take it; the settings stay as they were and the failure is traced.
TEST_P(ComPortsFullDisk, ANumberThatCannotBeRememberedIsTraced)
{
    const QByteArray old = "[COM Ports]\nCOM99=/tmp/rv500sim/line\n";
    const TFullDiskRun run =
        Run([&](const QString& dir) { WritePlainFile(dir + QStringLiteral("/rvdesk.INI"), old); },
            [](const QString& dir) {
                TTraceRecorder trace;
                TComPortMap map(dir + QStringLiteral("/rvdesk.INI"), [] {
                    return std::vector<TSystemPort>{{"/dev/ttyACM0", "cdc_acm", "usb", {}}};
                });
                const auto ports = map.Ports();
                return QString::number(ports.front().Number) + u'|' + trace.Lines.join(u'\n');
            });
    RV_SKIP_OR_FAIL_UNLESS_RAN(run);
    EXPECT_EQ(run.Files, (std::map<QString, QByteArray>{{QStringLiteral("rvdesk.INI"), old}}));
    EXPECT_TRUE(run.Reported.startsWith(QStringLiteral("1|"))) << run.Reported.toStdString();
    EXPECT_TRUE(run.Reported.endsWith(
        QStringLiteral("Settings not written: %1/rvdesk.INI: %2").arg(run.Folder, Reason())))
        << run.Reported.toStdString();
}
RV_FULL_DISK_WAYS(ComPortsFullDisk);

TEST(ComPortKind, ToldFromTheDriver)
{
    EXPECT_EQ(TComPortMap::KindOf({"/dev/ttyUSB0", "pl2303", "usb-serial", {}}),
              TComPortKind::pkUsb);
    EXPECT_EQ(TComPortMap::KindOf({"/dev/ttyS1", "serial8250", "platform", {}}),
              TComPortKind::pkBuiltIn);
    EXPECT_EQ(TComPortMap::KindOf({"/dev/ttyNP0", "npreal2", "", {}}), TComPortKind::pkOther);
}
