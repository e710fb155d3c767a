// Map ranges moved between the middle tier and the simulated RV-500 over a pseudo-terminal.
#include "DeviceFixture.h"

#include <gtest/gtest.h>

namespace {
using F = TSimFault::TKind;
using K = TSimJournalEntry::TKind;

class MapRangeIO : public TDeviceFixture
{
};

} // namespace

TEST_F(MapRangeIO, ReadChangeWriteVerifyAcceptInBothVersions)
{
    for (int version : {0, 1}) {
        SCOPED_TRACE(version);
        start(version);
        const int freq3 = SimRamAddress(version, 12016);
        tier->Read_MapRange(201);
        EXPECT_EQ(var(201, 1037).DataValue, 1.0); // multipoint
        EXPECT_EQ(var(201, 1042).DataValue, 30.0);
        EXPECT_EQ(var(201, 1052).DataValue, 850.25);
        EXPECT_EQ(var(201, 1042).Address, freq3);
        EXPECT_FALSE(tier->IsChanged_MapRange(201));

        var(201, 1042).DataValue = 33.5; // logged
        var(201, 1052).DataValue = 900;  // not logged
        std::vector<TChangeLogRecord> changes;
        EXPECT_TRUE(tier->IsChanged_MapRange(201));
        EXPECT_TRUE(tier->CheckUserChanges_MapRange(201, changes));
        EXPECT_EQ(changes, (std::vector<TChangeLogRecord>{{0, freq3, 30.0f, 33.5f}}));

        tier->Write_MapRange(201);
        EXPECT_EQ(regs(freq3, 2), (std::vector<std::uint16_t>{0x4206, 0x0000}));
        EXPECT_EQ(regs(SimRamAddress(version, 12036), 2),
                  (std::vector<std::uint16_t>{0x4461, 0x0000}));
        // 53 registers in one preset of at most 100, at the range's start.
        const auto presets = sim->Journal(K::Request);
        ASSERT_FALSE(presets.empty());
        EXPECT_EQ(std::uint8_t(presets.back().Bytes[1]), 0x10);
        EXPECT_TRUE(tier->IsChanged_MapRange(201)); // the shadow is what was read before
        tier->Accept_MapRange(201);
        EXPECT_FALSE(tier->IsChanged_MapRange(201));
        EXPECT_TRUE(tier->Verify_MapRange(201));

        // Someone else changes the device: the read-back no longer matches.
        sim->SetRegisters(freq3, {0x4210, 0});
        EXPECT_FALSE(tier->Verify_MapRange(201));
        EXPECT_EQ(var(201, 1042).DataValue, 36.0);
        EXPECT_EQ(var(201, 1042).VerifyValue, 33.5);
        EXPECT_FALSE(tier->Verify_MapRange(4711));
        TearDown();
    }
}

TEST_F(MapRangeIO, TextsAndLongRangesReadInSegments)
{
    start();
    tier->Read_MapRange(1001); // 128 registers: 120 and 8
    EXPECT_EQ(var(1001, 1296).DataStrValue.left(14), QStringLiteral("User configura"));
    EXPECT_EQ(var(1001, 1296).DataStrValue.size(), 64);
    EXPECT_EQ(var(1001, 1298).DataStrValue, QString(64, QChar(0)));
    EXPECT_EQ(tier->FByteList.Count(), 256);
    tier->Read_MapRange(1007);
    EXPECT_EQ(var(1007, 1347).DataStrValue, QStringLiteral("Sim Well 7") + QString(10, QChar(0)));
    EXPECT_EQ(sim->Journal(K::Request).size(), 3u);
}

TEST_F(MapRangeIO, AFailedTransferChangesNothingAndNamesTheOperation)
{
    start();
    tier->Read_MapRange(1001);
    const QString text1 = var(1001, 1296).DataStrValue;
    sim->SetRegisters(32928, {0x5858});

    // The second segment comes back one register short.
    sim->InjectFault({F::FewerRegisters, 2, 1});
    try {
        tier->Read_MapRange(1001);
        ADD_FAILURE() << "read";
    } catch (const EModbusError& e) {
        EXPECT_STREQ(e.className(), "EBadReturnByteCount");
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("\rRead_MapRange(1001)"))) << e.what();
    }
    EXPECT_EQ(var(1001, 1296).DataStrValue, text1);

    // Without the raising checks the master only says false: still nothing is decoded.
    master->RaiseOnReturnByteCount = false;
    sim->InjectFault({F::FewerRegisters, 1, 1});
    try {
        tier->Read_MapRange(1001);
        ADD_FAILURE() << "read";
    } catch (const EModbusReadVariable& e) {
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("\rRead_MapRange(1001)"))) << e.what();
    }
    EXPECT_EQ(var(1001, 1296).DataStrValue, text1);

    // A silent device fails the write with the transport message and the operation's name.
    tier->Read_MapRange(201);
    sim->InjectFault({F::Silence, 1});
    try {
        tier->Write_MapRange(201);
        ADD_FAILURE() << "written";
    } catch (const EModbusTimeout& e) {
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("\rWrite_MapRange(201)"))) << e.what();
    }

    // A value that does not fit its type stops the write before anything is sent.
    sim->ClearJournal();
    tier->Read_MapRange(101);
    sim->ClearJournal();
    var(101, 1009).DataValue = 70000;
    try {
        tier->Write_MapRange(101);
        ADD_FAILURE() << "written";
    } catch (const ERangeError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("\"Port0 - Slave Address\""))) << e.what();
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("\rWrite_MapRange(101)"))) << e.what();
    }
    EXPECT_TRUE(sim->Journal(K::Request).empty());
    EXPECT_EQ(reg(10010), 1);
}

TEST_F(MapRangeIO, TheClockTakesTheComputersTime)
{
    start(1);
    DeviceClockOffset = 0.5;
    const QDateTime before = QDateTime::currentDateTime();
    tier->SyncToComputerTime();
    const auto words = regs(1200, 6);
    const QDateTime device(QDate(2000 + words[0], words[1], words[2]),
                           QTime(words[3], words[4], words[5]));
    EXPECT_LE(std::abs(before.secsTo(device)), 2);
    EXPECT_EQ(DeviceClockOffset, 0);
}
