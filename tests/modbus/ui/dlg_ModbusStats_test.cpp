// The link statistics window: the eleven counters of a real exchange with the simulated device,
// the locale's thousands separator, Reset, the refresh timer and the position rule.
#include "LinkDialogFixture.h"
#include "dlg_ModbusStats.h"

#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
QStringList texts(const TdlgModbusStats& d)
{
    QStringList out;
    for (const QLabel* l :
         {d.lblTxBytes, d.lblRxBytes, d.lblPacketsSent, d.lblGoodPackets, d.lblResponseTimeouts,
          d.lblRetries, d.lblRejectedBytes, d.lblShortPackets, d.lblBadCRCPackets,
          d.lblBadInfoPackets, d.lblBadReturnSizePackets})
        out << l->text();
    return out;
}
} // namespace

class ModbusStatsTest : public LinkDialogTest
{
  protected:
    void TearDown() override
    {
        FreeModbusStatsDialog();
        QLocale::setDefault(QLocale::c());
        LinkDialogTest::TearDown();
    }
};

TEST_F(ModbusStatsTest, ShowsTheLinkCountersAndResetZeroesThemAll)
{
    startDevice(1);
    master->SetRetries(1);
    using F = TSimFault::TKind;
    TRzIntegerListExt list;
    ASSERT_TRUE(
        master->ReadRegisters_Blocking(1, DeviceIdRegister, 7, &list)); // 8 bytes out, 19 in
    sim->InjectFault({F::Silence, 1});
    ASSERT_TRUE(master->ReadRegisters_Blocking(
        1, DeviceIdRegister, 1, &list)); // a re-send: counted as a retry, not as bytes
    EXPECT_THROW(master->ReadRegisters_Blocking(9, 0, 1, &list), EModbusTimeout);
    sim->InjectFault({F::BadCrc, 1});
    EXPECT_THROW(master->ReadRegisters_Blocking(1, 0, 1, &list), EInvalidCRC);

    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TdlgModbusStats* d = ModbusStatsDialog();
    EXPECT_EQ(d, ModbusStatsDialog()) << "one instance";
    EXPECT_EQ(d->windowTitle(), "Modbus Statistics");
    EXPECT_TRUE(d->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(texts(*d).first(), "Tx Bytes:") << "design captions until the first refresh";
    d->show();
    EXPECT_TRUE(d->tmrUpdate->isActive());
    EXPECT_EQ(d->tmrUpdate->interval(), 1000);
    d->RefreshCounters();
    EXPECT_EQ(texts(*d), (QStringList{"Tx Bytes: 32", "Rx Bytes: 33", "Packets Sent: 4",
                                      "Good Packets: 2", "Response Timeouts: 1", "Retries: 2",
                                      "Rejected Bytes: 0", "Short Packets: 0", "Bad CRC Packets: 1",
                                      "Bad Size Packets: 0", "Bad Return Size Pkts: 0"}));

    master->Port()->BytesOut = 70000;
    master->Port()->BytesIn = -1; // the counter is unsigned 32-bit
    d->RefreshCounters();
    EXPECT_EQ(d->lblTxBytes->text(), "Tx Bytes: 70,000");
    EXPECT_EQ(d->lblRxBytes->text(), "Rx Bytes: 4,294,967,295");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    d->RefreshCounters();
    EXPECT_EQ(d->lblTxBytes->text(), "Tx Bytes: 70.000");

    d->btnReset->click();
    for (const QString& t : texts(*d))
        EXPECT_TRUE(t.endsWith(": 0")) << t.toStdString();
    EXPECT_EQ(master->PacketsSent, 0);
    EXPECT_EQ(master->Port()->RetryCount, 0);

    d->close();
    EXPECT_FALSE(d->tmrUpdate->isActive());
}

TEST_F(ModbusStatsTest, OpensBesideTheMainWindowOrOverItsEdgeThenWhereTheUserLeftIt)
{
    struct Case
    {
        QRect main;
        int desktopRight, width;
        QPoint expected;
    };
    const Case cases[] = {
        {{100, 20, 1024, 768}, 1280, 150, {1124, 20}}, // fits beside it
        {{100, 20, 1024, 768}, 1280, 300, {824, 20}},  // would leave the desktop: over the edge
        {{0, 0, 1000, 700}, 1280, 280, {1000, 0}},     // ends exactly at the desktop's edge
    };
    for (const Case& c : cases)
        EXPECT_EQ(TdlgModbusStats::DefaultPosition(c.main, c.desktopRight, c.width), c.expected);

    // With the real screen and a main window near its right edge.
    QWidget mainWindow;
    mainWindow.setObjectName("OSTRA.RVDESK");
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    const int right = desktop.x() + desktop.width();
    mainWindow.setGeometry(right - 400, 30, 300, 200);
    TdlgModbusStats* d = ModbusStatsDialog();
    ASSERT_LT(100, d->frameGeometry().width()) << "the window is wider than the room left";
    EXPECT_EQ(QPoint(d->PosLeft, d->PosTop), QPoint(right - 100 - d->frameGeometry().width(), 30));
    mainWindow.setGeometry(desktop.x(), 40, 300, 200);
    d = ModbusStatsDialog();
    EXPECT_EQ(QPoint(d->PosLeft, d->PosTop), QPoint(desktop.x() + 300, 40));

    // Moved and closed, it comes back where the user left it, whatever the caller set.
    d->show();
    d->move(desktop.x() + 33, 44);
    d->close();
    EXPECT_EQ(setting("Modbus Stats", "Left"), QString::number(desktop.x() + 33));
    EXPECT_EQ(setting("Modbus Stats", "Top"), "44");
    d = ModbusStatsDialog();
    d->move(500, 500);
    d->show();
    EXPECT_EQ(d->pos(), QPoint(desktop.x() + 33, 44));
}
