// The link settings a page write leaves pending: what a take-over takes into the link and what
// it leaves behind, and the daily-log line of the result.
#include "pd_pendinglink.h"

#include <gtest/gtest.h>

#include <QStringList>

TEST(LinkSettings, TakesOverOnlyWhatWasSet)
{
    struct Case
    {
        int Slave, Baud, Power;
        TLinkSettings Before, After;
        QStringList Names;
    };
    // A slave address or baud of 0 or -1, and a power mode of -1, leave that setting alone; a new
    // baud takes the negotiated rate along only where it equalled the device's rate, so 9600 moves
    // to 19200 but 115200 stays.
    const Case cases[] = {
        {0, 0, -1, {5, 9600, 9600, 1}, {5, 9600, 9600, 1}, {}},
        {0, 19200, -1, {5, 9600, 9600, 1}, {5, 19200, 19200, 1}, {"FNewBaudRate"}},
        {0, 19200, -1, {5, 9600, 115200, 1}, {5, 19200, 115200, 1}, {"FNewBaudRate"}},
        {0, 0, 0, {5, 9600, 9600, 1}, {5, 9600, 9600, 0}, {"FNewPowerMode"}},
        {-1, -1, -1, {5, 9600, 9600, 1}, {5, 9600, 9600, 1}, {}},
        {12, 0, 1, {5, 9600, 9600, 0}, {12, 9600, 9600, 1}, {"FNewSlaveAddress", "FNewPowerMode"}},
    };
    for (const Case& c : cases) {
        int s = c.Slave, b = c.Baud, p = c.Power;
        std::vector<QString> names;
        const TLinkSettings after = TakeOverLinkSettings(c.Before, s, b, p, &names);
        EXPECT_EQ(after.SlaveAddress, c.After.SlaveAddress);
        EXPECT_EQ(after.DeviceBaud, c.After.DeviceBaud);
        EXPECT_EQ(after.NegotiatedBaud, c.After.NegotiatedBaud);
        EXPECT_EQ(after.PowerMode, c.After.PowerMode);
        EXPECT_EQ(QStringList(names.begin(), names.end()), c.Names);
        // A pending value that was taken over is cleared to 0, and the power mode is left at -1 in
        // every case.
        if (c.Slave > 0) {
            EXPECT_EQ(s, 0);
        }
        if (c.Baud > 0) {
            EXPECT_EQ(b, 0);
        }
        EXPECT_EQ(p, -1);
    }
    EXPECT_EQ(LinkSettingsLogLine({3, 19200, 19200, 0}), "Slave Addr: 3, Baud: 19200, Power: 0");
}
