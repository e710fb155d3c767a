// Log records and log tables: decoding, the row rules of both record kinds, display formats,
// the sample logs.
#include "Exceptions.h"
#include "dm_Logs.h"
#include "pd_logtables.h"
#include "pd_modbusutils.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <map>

namespace {
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

TRzIntegerListExt erased(int registers)
{
    TRzIntegerListExt bytes;
    for (int i = 0; i < 2 * registers; ++i)
        bytes.Add(0xFF);
    return bytes;
}

// A block holding the records at the given slots of a ring, the rest erased.
template <class Record>
TRzIntegerListExt ringBlock(const TLogRing& ring, const std::vector<std::pair<int, Record>>& at)
{
    std::vector<std::int32_t> bytes = erased(ring.Registers()).Values();
    for (const auto& [slot, record] : at) {
        TRzIntegerListExt r;
        if constexpr (std::is_same_v<Record, TLogRecord>)
            AddLogRecord(r, record);
        else
            AddUserEventRecord(r, record);
        for (int i = 0; i < r.Count(); ++i)
            bytes[size_t(2 * ring.SlotOffset(slot) + i)] = r[i];
    }
    TRzIntegerListExt out;
    for (auto b : bytes)
        out.Add(b);
    return out;
}

struct LogTableRows : ::testing::Test
{
    TLogTable hourly{"HourlyLogs", FlowLogFields(true)};
    TLogTable daily{"DailyLogs", FlowLogFields(true)};
    TLogTable events{"UserEvents", UserEventFields()};
    QString text(const TLogTable& t, int row, const char* field)
    {
        return t.DisplayText(row, t.FieldIndex(field));
    }
};
} // namespace

TEST(LogRecords, WorkedRecordsRoundTripThroughRegisterBytes)
{
    const TLogRecord flow{31512.f, 134500.f, 420.f, 5025.4f, 2.87f};
    TRzIntegerListExt bytes;
    AddLogRecord(bytes, flow);
    ASSERT_EQ(bytes.Count(), 20);
    // DateCode 31512 as a single, most significant byte first.
    EXPECT_EQ(ListToWordBE(bytes, 0), 0x46F6);
    const TLogRecord back = DecodeLogRecord(bytes, 0);
    EXPECT_EQ(back.DateCode, 31512.f);
    EXPECT_EQ(back.RunTime, 5025.4f);
    EXPECT_EQ(back.SupplyVoltage, 2.87f);

    const auto ev =
        MakeUserEventRecord(0, 12001, QDateTime(QDate(2012, 3, 7), QTime(14, 5, 9)), 1.5f, 2.5f);
    EXPECT_EQ(ev.TimeCode, 140509.f);
    EXPECT_EQ(ev.DateCode, 30712.f); // "03 07 12" with the leading zero not stored
    const auto words = UserEventRecordWords(ev);
    EXPECT_EQ(words[0], 0);
    EXPECT_EQ(words[1], 12001);
    TRzIntegerListExt evBytes;
    AddUserEventRecord(evBytes, ev);
    const auto evBack = DecodeUserEventRecord(evBytes, 0);
    EXPECT_EQ(evBack.Address, 12001);
    EXPECT_EQ(evBack.TimeCode, 140509.f);
    EXPECT_EQ(evBack.DateCode, 30712.f);
    EXPECT_EQ(evBack.NewValue, 2.5f);
    EXPECT_THROW(MakeUserEventRecord(0, 65536, {}, 0, 0), ERangeError);
    EXPECT_THROW(MakeUserEventRecord(-1, 10, {}, 0, 0), ERangeError);
}

TEST(LogRecords, ErasedSlotsAreEmpty)
{
    EXPECT_TRUE(IsEmptyRecord(DecodeLogRecord(erased(10), 0)));
    EXPECT_TRUE(IsEmptyRecord(DecodeUserEventRecord(erased(10), 0)));
    EXPECT_TRUE(IsEmptyRecord(TLogRecord{1, 1, 1, 1, NaN}));
    // An event's first two words are integers: only its four singles decide.
    EXPECT_FALSE(IsEmptyRecord(TUserEventRecord{0xFFFF, 0xFFFF, 1, 1, 1, 1}));
    EXPECT_TRUE(IsEmptyRecord(TUserEventRecord{0, 32, 1, 1, NaN, 1}));
}

TEST(LogRecords, CodesToIntegersAndDates)
{
    EXPECT_EQ(RoundCode(2.5), 2); // halves to even
    EXPECT_EQ(RoundCode(31512.4), 31512);
    for (double bad : {double(NaN), double(Inf), -double(Inf), 1e10, -3e9})
        EXPECT_FALSE(RoundCode(bad)) << bad;
    EXPECT_EQ(CodesToDateTime(31512, 134500),
              QDateTime(QDate(2012, 3, 15), QTime(13, 45), Qt::UTC));
    EXPECT_FALSE(CodesToDateTime(130112, 0)); // month 13
    EXPECT_FALSE(CodesToDateTime(23012, 0));  // 30 February
    EXPECT_FALSE(CodesToDateTime(10112, 246000));
    EXPECT_FALSE(CodesToDateTime(-10112, 0));
}

TEST_F(LogTableRows, LayoutsAndFormats)
{
    EXPECT_EQ(hourly.Fields().size(), 13u);
    EXPECT_EQ(TLogTable("x", FlowLogFields(false)).FieldIndex("DATACONV_T1_ACTUAL"), -1);
    EXPECT_EQ(events.Fields().size(), 12u);
    EXPECT_EQ(hourly.FieldByName("DATACONV_T1").DisplayFormat, "0");
    EXPECT_EQ(hourly.FieldByName("DATACONV_T1_ACTUAL").Precision, 6);
    EXPECT_EQ(events.FieldByName("REGISTER_NAME").Size, 30);
    EXPECT_THROW(events.FieldByName("DATA_T1"), ERangeError);
    EXPECT_EQ(FlowDisplayFormat(0), "0.");
    EXPECT_EQ(FlowDisplayFormat(3), "0.000");
}

TEST_F(LogTableRows, FlowRowRules)
{
    const auto ring = DailyLogRing();
    struct Case
    {
        const char* name;
        TLogRecord record;
        TFlowRowFormat format;
        const char* field;
        const char* shown;
    } cases[] = {
        {"daily run time",
         {31512, 134500, 1, 5025.4f, 2.87f},
         {TFlowLogKind::Daily, 1, 2},
         "DATACONV_T1_RUNTIME",
         "1:23:45"},
        {"hourly run time",
         {31512, 134500, 1, 125, 2.87f},
         {TFlowLogKind::Hourly, 1, 2},
         "DATACONV_T1_RUNTIME",
         "2:05"},
        {"barrels with two decimals",
         {31512, 134500, 420, 3600, 2.87f},
         {TFlowLogKind::Hourly, 2, 2},
         "DATACONV_T1",
         "10.00"},
        {"actual total",
         {31512, 134500, 420, 3600, 2.87f},
         {TFlowLogKind::Hourly, 2, 2},
         "DATACONV_T1_ACTUAL",
         "10.000000"},
        {"litres",
         {31512, 134500, 10, 3600, 2.87f},
         {TFlowLogKind::Hourly, 5, 1},
         "DATACONV_T1",
         "37.9"},
        {"unknown unit unconverted",
         {31512, 134500, 12.25f, 3600, 2.87f},
         {TFlowLogKind::Hourly, 9, 1},
         "DATACONV_T1",
         "12.2"},
        {"voltage three decimals",
         {31512, 134500, 1, 1, 2.87654f},
         {TFlowLogKind::Daily, 0, 0},
         "SUPPLY_VOLTAGE",
         "2.877"},
        {"codes zero-padded",
         {10112, 10203, 1, 1, 1},
         {TFlowLogKind::Daily, 0, 0},
         "TIMECODE",
         "010203"},
        {"time stamp",
         {31512, 134500, 1, 1, 1},
         {TFlowLogKind::Daily, 0, 0},
         "LOG_TIMESTAMP",
         "03/15/2012 13:45:00"},
        {"impossible date gives the zero date",
         {133212, 134500, 1, 1, 1},
         {TFlowLogKind::Daily, 0, 0},
         "LOG_TIMESTAMP",
         "12/30/1899 00:00:00"},
        {"infinite date code has no integer",
         {Inf, 134500, 1, 1, 1},
         {TFlowLogKind::Daily, 0, 0},
         "DATECODE",
         ""},
        {"infinite date code: zero date",
         {Inf, 134500, 1, 1, 1},
         {TFlowLogKind::Daily, 0, 0},
         "LOG_TIMESTAMP",
         "12/30/1899 00:00:00"},
        {"huge time code", {31512, 3e12f, 1, 1, 1}, {TFlowLogKind::Daily, 0, 0}, "TIMECODE", ""},
        {"huge run time has no text",
         {31512, 134500, 1, 1e20f, 1},
         {TFlowLogKind::Daily, 0, 0},
         "DATACONV_T1_RUNTIME",
         ""},
        {"record number", {31512, 134500, 1, 1, 1}, {TFlowLogKind::Daily, 0, 0}, "RECORD_NO", "6"},
        {"register address",
         {31512, 134500, 1, 1, 1},
         {TFlowLogKind::Daily, 0, 0},
         "REGISTER_ADDR",
         "32820"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        daily.SetDisplayFormat("DATACONV_T1", FlowDisplayFormat(c.format.VolumeDecimals),
                               c.format.VolumeDecimals);
        daily.ReplaceRows({FlowLogRow(daily, c.record, ring, {5, 0, true}, c.format)});
        EXPECT_EQ(text(daily, 0, c.field), c.shown);
    }
    // Stored values: DATACONV_T1 10 (rounded), DATA_T1 the total as stored.
    const auto row = FlowLogRow(daily, {31512, 134500, 420, 3600, 2.87f}, ring, {5, 0, true},
                                {TFlowLogKind::Daily, 2, 2});
    EXPECT_DOUBLE_EQ(row[size_t(daily.FieldIndex("DATACONV_T1"))].toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(row[size_t(daily.FieldIndex("DATACONV_T1_ACTUAL"))].toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(row[size_t(daily.FieldIndex("DATA_T1"))].toDouble(), 420.0);
    EXPECT_TRUE(row[size_t(daily.FieldIndex("NEW_RECORD"))].toBool());
}

TEST_F(LogTableRows, EventRowRules)
{
    const auto ring = EventLogRing();
    std::map<int, QString> names{{12001, "T1 - Volume Units"}};
    const TRegisterNameLookup lookup = [&](int a) -> std::optional<QString> {
        auto it = names.find(a);
        return it == names.end() ? std::nullopt : std::optional(it->second);
    };
    events.ReplaceRows(
        {UserEventRow(events, {0, 32, 134500, 31512, 1, 2}, ring, {0, 0, false}, lookup),
         UserEventRow(events, {3, 12001, 134500, 31512, 1, 2}, ring, {1, 10, true}, lookup),
         UserEventRow(events, {0, 999, 134500, 31512, 1.5f, 2}, ring, {2, 20, true}, lookup)});
    EXPECT_EQ(text(events, 0, "REGISTER_NAME"), "Device Reset");
    EXPECT_TRUE(events.Value(0, "DATA_NEWVALUE").isNull());
    EXPECT_TRUE(events.Value(0, "DATA_OLDVALUE").isNull());
    EXPECT_EQ(text(events, 1, "REGISTER_NAME"), "T1 - Volume Units");
    EXPECT_EQ(text(events, 1, "CHANGE_TYPE"), "3");
    EXPECT_EQ(text(events, 1, "DATA_NEWVALUE"), "2.000000");
    EXPECT_EQ(text(events, 2, "REGISTER_NAME"), "<Unknown>");
    EXPECT_EQ(text(events, 2, "DATA_OLDVALUE"), "1.500000");
    EXPECT_EQ(text(events, 2, "DATA_ADDRESS"), "999");
    EXPECT_EQ(text(events, 2, "LISTORDER"), "3");
    EXPECT_EQ(text(events, 1, "NEW_RECORD"), "True");
}

TEST_F(LogTableRows, RowsOfADownloadInRecordOrder)
{
    const auto ring = DailyLogRing();
    const auto block = ringBlock<TLogRecord>(ring, {{9, {30912, 80000, 9, 1, 1}},
                                                    {383, {30912, 80000, 383, 1, 1}},
                                                    {0, {30912, 80000, 0, 1, 1}},
                                                    {4, {30912, 80000, 4, 1, 1}}});
    // Head 5 (oldest at 5 once wrapped), tail 383: unread 383, 0 .. 4.
    const auto rows =
        FlowLogRows(daily, WholeRingPlan(ring, 5, 383), block, ring, {TFlowLogKind::Daily, 1, 0});
    daily.ReplaceRows(rows);
    ASSERT_EQ(daily.RecordCount(), 4);
    const int expected[][2] = {{9, 0}, {383, 1}, {0, 1}, {4, 1}};
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(daily.Value(r, "DATA_T1").toInt(), expected[r][0]);
        EXPECT_EQ(daily.Value(r, "NEW_RECORD").toBool(), bool(expected[r][1]));
        EXPECT_EQ(daily.Value(r, "LISTORDER").toInt(), r + 1);
        EXPECT_EQ(daily.Value(r, "RECORD_NO").toInt(), expected[r][0] + 1);
    }
    // A freshly erased ring gives no rows; a block too short raises before any row is made.
    EXPECT_TRUE(FlowLogRows(daily, WholeRingPlan(ring, 0, 0), erased(ring.Registers()), ring,
                            {TFlowLogKind::Daily, 1, 0})
                    .empty());
    EXPECT_THROW(FlowLogRows(daily, WholeRingPlan(ring, 0, 0), erased(100), ring,
                             {TFlowLogKind::Daily, 1, 0}),
                 ERangeError);
    EXPECT_THROW(
        FlowLogRows(daily, WholeRingPlan(ring, 0, 0), block, ring, {TFlowLogKind::Daily, 1, 38}),
        ERangeError);
}

TEST_F(LogTableRows, UnreadRowsAcrossTheWrap)
{
    const auto ring = HourlyLogRing();
    // The block of the wrapped read: page 255, then page 0.
    TRzIntegerListExt block = erased(64);
    std::vector<std::int32_t> b = block.Values();
    auto put = [&](int offset, const TLogRecord& r) {
        TRzIntegerListExt rec;
        AddLogRecord(rec, r);
        for (int i = 0; i < 20; ++i)
            b[size_t(2 * offset + i)] = rec[i];
    };
    put(0, {30912, 10000, 765, 1, 1}); // slot 765, before the tail: not taken
    put(20, {30912, 20000, 767, 1, 1});
    put(32, {30912, 30000, 0, 1, 1});
    put(42, {30912, 40000, 1, 1, 1});
    put(52, {30912, 50000, 2, 1, 1}); // slot 2, the head: not taken
    block.Clear();
    for (auto v : b)
        block.Add(v);
    hourly.ReplaceRows(
        FlowLogRows(hourly, UnreadPlan(ring, 2, 767), block, ring, {TFlowLogKind::Hourly, 1, 0}));
    ASSERT_EQ(hourly.RecordCount(), 3);
    for (int r = 0; r < 3; ++r)
        EXPECT_TRUE(hourly.Value(r, "NEW_RECORD").toBool());
    EXPECT_EQ(hourly.Value(0, "RECORD_NO").toInt(), 768);
    EXPECT_EQ(hourly.Value(1, "RECORD_NO").toInt(), 1);
    EXPECT_EQ(hourly.Value(2, "RECORD_NO").toInt(), 2);
    // The address column names the slot's own place in the ring on both sides of the wrap.
    EXPECT_EQ(hourly.Value(0, "REGISTER_ADDR").toInt(), 32768 + 255 * 32 + 20);
    EXPECT_EQ(hourly.Value(1, "REGISTER_ADDR").toInt(), 32768);
}

TEST(LogTables, RoundingToDecimals)
{
    EXPECT_DOUBLE_EQ(RoundToDecimals(10.0000000002, 2), 10.0);
    EXPECT_DOUBLE_EQ(RoundToDecimals(2.87654, 3), 2.877);
    EXPECT_DOUBLE_EQ(RoundToDecimals(1.25, 1), 1.2); // halves to even on the scaled value
    EXPECT_DOUBLE_EQ(RoundToDecimals(3e38, 37), 3e38);
    EXPECT_TRUE(std::isinf(RoundToDecimals(double(Inf), 2)));
    EXPECT_THROW(CheckVolumeDecimals(38), ERangeError);
    EXPECT_THROW(CheckVolumeDecimals(-1), ERangeError);
    EXPECT_NO_THROW(CheckVolumeDecimals(37));
}

TEST(LogTables, AppendNumbersAndEmptyKeepsFields)
{
    TLogTable t("t", UserEventFields());
    t.Append(t.NewRow());
    t.Append(t.NewRow());
    EXPECT_EQ(t.Value(1, "LISTORDER").toInt(), 2);
    t.SetValue(1, "NEW_RECORD", false);
    EXPECT_EQ(t.DisplayText(1, t.FieldIndex("NEW_RECORD")), "False");
    t.EmptyTable();
    EXPECT_EQ(t.RecordCount(), 0);
    EXPECT_EQ(t.Fields().size(), 12u);
    EXPECT_THROW(t.SetValue(0, "NEW_RECORD", true), ERangeError);
}

TEST(SampleLogs, SeriesAndPages)
{
    int calls = 0;
    const auto random = [&] { return calls++ % 11; };
    const auto daily = SampleDailyRecords(random);
    const auto hourly = SampleHourlyRecords(random);
    ASSERT_EQ(daily.size(), 384u);
    ASSERT_EQ(hourly.size(), 768u);
    EXPECT_EQ(daily[0].DateCode, 10104.f);
    EXPECT_EQ(daily[0].TimeCode, 80000.f);
    EXPECT_EQ(daily[383].DateCode, 11805.f); // 18 January 2005
    EXPECT_EQ(daily[0].RunTime, 86400.f);
    EXPECT_EQ(daily[0].SupplyVoltage, float(2.87 - 0.05));
    EXPECT_EQ(hourly[0].DateCode, 121804.f);
    EXPECT_EQ(hourly[0].TimeCode, 80000.f);
    EXPECT_EQ(hourly[767].DateCode, 11905.f);
    EXPECT_EQ(hourly[767].TimeCode, 70000.f);
    EXPECT_EQ(hourly[0].Total, daily[352].Total);
    EXPECT_EQ(hourly[767].Total, daily[383].Total);
    EXPECT_EQ(hourly[24].Total, daily[353].Total);
    EXPECT_EQ(SampleDataCurve(0), float(594 + 2.32 - 0.022 + 7.496e-5 - 8.897e-8));
    const auto page = SampleLogPage(daily, 2);
    ASSERT_EQ(page.Count(), 64);
    EXPECT_EQ(DecodeLogRecord(page, 10).Total, daily[7].Total);
    EXPECT_EQ(ListToWordBE(page, 60), 0xFFFF);
    EXPECT_EQ(ListToWordBE(page, 62), 0xFFFF);
}

TEST(LogModule, EmptyTablesAndBoxesForTheViews)
{
    TdmLogs module;
    EXPECT_EQ(dmLogs, &module);
    for (TLogTable* t : {module.adsHourlyLogs, module.adsDailyLogs, module.adsUserEvents})
        EXPECT_EQ(t->RecordCount(), 0);
    EXPECT_EQ(module.adsHourlyLogs->FieldIndex("DATACONV_T1_ACTUAL"), -1);
    EXPECT_EQ(module.adsHourlyLogs->Fields().size(), 12u);
    EXPECT_EQ(module.adsUserEvents->Fields().size(), UserEventFields().size());
    EXPECT_EQ(module.dlgWaitCancel->FormCaption(), "Wait");
    EXPECT_EQ(module.dlgWaitCancel->StatusMessage(), "Processing...");
    EXPECT_TRUE(module.dlgWaitCancel->ShowCancel());
    EXPECT_EQ(module.dlgWaitBox->DefaultMessage, "Please Wait...");
    EXPECT_EQ(module.dlgWaitBox->WaitMessage(), "Working...");
}
