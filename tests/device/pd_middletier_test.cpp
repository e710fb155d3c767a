// The middle tier's register variable table: filled for a register table version, ordered,
// addressed, and the change detection the device view and the wizard rely on.
#include "Trace.h"
#include "header.h"
#include "pd_middle_rv5.h"

#include <cmath>
#include <gtest/gtest.h>
#include <set>

namespace {

class MiddleTierTable : public ::testing::Test
{
  protected:
    void SetUp() override { ResetSharedDeclarations(); }
    void TearDown() override
    {
        FreeMiddleTier();
        ResetSharedDeclarations();
    }
};

} // namespace

TEST_F(MiddleTierTable, EachVersionFillsTheWholeTableInMapAddressOrder)
{
    struct Case
    {
        int version;
        int map201, map99, clock, command, slave, hourlyHead;
    };
    for (const Case c :
         {Case{0, 12009, 11001, 11001, 20001, 10010, 20010},
          Case{1, 2008, 1200, 1200, 70, 1009, 10000}, Case{7, 2008, 1200, 1200, 70, 1009, 10000}}) {
        SCOPED_TRACE(c.version);
        G_RegisterTableVer = c.version;
        TMiddle_RVDESK& tier = CreateMiddleTier_RVDESK(5);
        EXPECT_EQ(MiddleTier, &tier);
        const TDataStore& t = tier.FDataStore;
        EXPECT_EQ(t.RecordCount(), 255);
        std::set<int> varIds;
        int logged = 0;
        for (const TRegisterVariable& r : t.Rows()) {
            varIds.insert(r.VarID);
            logged += r.Logging;
            EXPECT_FALSE(r.DataValue || r.ShadowValue || r.VerifyValue);
        }
        EXPECT_EQ(varIds.size(), 208u);
        EXPECT_EQ(logged, 32);
        EXPECT_TRUE(std::is_sorted(t.Rows().begin(), t.Rows().end(), [](auto& a, auto& b) {
            return a.MapID != b.MapID ? a.MapID < b.MapID : a.Address < b.Address;
        }));
        EXPECT_EQ(tier.GetMapRangeStart(201), c.map201);
        EXPECT_EQ(tier.GetMapRangeSize(201), 53);
        EXPECT_EQ(tier.GetMapRangeStart(1001), 32928);
        EXPECT_EQ(tier.GetMapRangeSize(1001), 128);
        EXPECT_EQ(tier.GetMapRangeStart(4711), TDataStore::NoRangeStart);
        EXPECT_EQ(tier.GetMapRangeSize(4711), 0);
        EXPECT_EQ(t.Find(101, 1009)->Address, c.slave);
        EXPECT_EQ(SlaveAddressRegister, c.slave);
        EXPECT_EQ(CommandRegister, c.command);
        EXPECT_EQ(t.Find(1007, 1347)->VarName, QStringLiteral("Wellname"));

        // The registers and rings the middle tier needs.
        EXPECT_EQ(tier.FRealTimeReg, c.clock);
        EXPECT_EQ(tier.FConfigSizeReg, 32779);
        EXPECT_EQ(tier.FHourlyHeadReg, c.hourlyHead);
        EXPECT_EQ(tier.FEventTailReg, c.hourlyHead + 5);
        EXPECT_EQ(tier.FHourlyPages * tier.FHourlyRecsPerPage, 768);
        EXPECT_EQ(tier.FDailyPages * tier.FDailyRecsPerPage, 384);
        EXPECT_EQ(tier.FEventPages * tier.FEventRecsPerPage, 345);
        EXPECT_EQ(tier.FHourlyStartReg, 33184);
        EXPECT_EQ(tier.FDailyStartReg, 41376);
        EXPECT_EQ(tier.FEventStartReg, 45472);
        EXPECT_EQ(tier.FEventRegsPerPage, 32);
        EXPECT_EQ(tier.FDailyRegsPerRecord, 10);

        // A reconnect fills the table anew.
        tier.InitializeRegisters();
        EXPECT_EQ(t.RecordCount(), 255);
    }
}

TEST_F(MiddleTierTable, ChangesAreDetectedLoggedAndAccepted)
{
    TMiddle_RVDESK tier(1);
    TDataStore& t = tier.FDataStore;
    // Map 201 as read: numbers everywhere, the shadow equal to the data.
    for (TRegisterVariable& r : t.Range(201)) {
        r.DataValue = r.ShadowValue = 1.5;
        r.DataStrValue = r.ShadowStrValue = QString();
    }
    EXPECT_FALSE(tier.IsChanged_MapRange(201));
    std::vector<TChangeLogRecord> list;
    EXPECT_FALSE(tier.CheckUserChanges_MapRange(201, list));

    QStringList traces;
    const int sink = Trace::AddSink([&](const QString& l) { traces << l; });
    ASSERT_TRUE(t.SetValue(201, 1040, 2.5));          // logged frequency
    ASSERT_TRUE(t.SetValue(201, 1052, 9.0));          // "T1 - Factor 1" is not logged
    ASSERT_TRUE(t.SetValue(201, 1039, std::nan(""))); // a NaN entry counts as no change
    EXPECT_EQ(t.LookupValue(201, 1040), 2.5);
    EXPECT_TRUE(tier.IsChanged_MapRange(201));
    EXPECT_TRUE(tier.CheckUserChanges_MapRange(201, list));
    Trace::RemoveSink(sink);
    const int address = *t.AddressOf(1040);
    EXPECT_EQ(list, (std::vector<TChangeLogRecord>{{0, address, 1.5f, 2.5f}}));
    EXPECT_EQ(traces.filter(QStringLiteral("Addr: %1, Old: 1.5, New: 2.5").arg(address)).size(), 2)
        << traces.join(u'\n').toStdString();

    tier.Accept_MapRange(201);
    EXPECT_FALSE(tier.IsChanged_MapRange(201));

    // Texts count for the page but never become user events.
    for (TRegisterVariable& r : t.Range(1007)) {
        r.DataValue = r.ShadowValue = 0;
        r.ShadowStrValue = QStringLiteral("Well");
        r.DataStrValue = QStringLiteral("Well 2");
        r.Logging = true;
    }
    EXPECT_TRUE(tier.IsChanged_MapRange(1007));
    list.clear();
    EXPECT_FALSE(tier.CheckUserChanges_MapRange(1007, list));

    // An unknown shadow (never read, or NaN) counts as changed only once a number is entered.
    TRegisterVariable& clock = t.Range(99)[0];
    EXPECT_FALSE(tier.IsChanged_MapRange(99));
    clock.ShadowValue = std::nan("");
    EXPECT_FALSE(tier.IsChanged_MapRange(99));
    clock.DataValue = 12;
    EXPECT_TRUE(tier.IsChanged_MapRange(99));
    EXPECT_FALSE(tier.IsChanged_MapRange(4711));
}
