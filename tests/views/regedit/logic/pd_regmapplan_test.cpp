/*
 * Exercises the register editor's planning functions without a device. They compute a read range
 * over a map's rows, decode a read block into catalogue rows, and group values into contiguous
 * write runs with user-event records. They also check edit text by column and build data log
 * lines. The catalogue loaded from kDat holds eight rows: Third, First and Second of Gappy at
 * indexes 0 to 2, Long and Inside of Overlap at 3 and 4, and the byte map's B, W and W2 at 5 to 7.
 */
#include "Exceptions.h"
#include "pd_regmapplan.h"

#include <gtest/gtest.h>

namespace {

// A word map with a gap (10 is missing) in unsorted order, one that overlaps, and a byte map.
const char* kDat =
    "[Register Maps]\r\nCount=3\r\n"
    "Map1=Gappy,12,word,RAM\r\nMap2=Overlap,20,word,RAM\r\nMap3=Bytes,4096,byte,RAM\r\n"
    "[Gappy]\r\nAddrType=word\r\nCount=3\r\n"
    "Reg1=12,Third,3,1\r\nReg2=8,First,2,0\r\nReg3=9,Second,5,1\r\n"
    "[Overlap]\r\nAddrType=word\r\nCount=2\r\n"
    "Reg1=20,Long,3,0\r\nReg2=21,Inside,2,0\r\n"
    "[Bytes]\r\nAddrType=byte\r\nCount=3\r\n"
    "Reg1=4096,B,1,0\r\nReg2=4097,W,2,0\r\nReg3=4099,W2,2,0\r\n";

class RegMapPlan : public ::testing::Test
{
  protected:
    TdmMain cat;
    void SetUp() override
    {
        cat.LoadMapListFromText(kDat, false);
        cat.LoadFullRegisterTableFromText(kDat, "test.dat");
        ASSERT_EQ(cat.ModbusRegisters().size(), 8u);
    }
    const TModbusRegisterRow& row(int i) { return cat.ModbusRegisters()[std::size_t(i)]; }
    void setValue(int i, std::optional<double> v)
    {
        cat.UpdateRegister(i, [&](TModbusRegisterRow& r) { r.DataValue = v; });
    }
};

} // namespace

// Gappy spans 8 to 13, since Third's two registers end at 13, so End is one past at 14 and the
// count is 6; the lookup by "gappy" still finds the map. Bytes covers 4096..4100, and its five
// bytes round up to three registers.
TEST_F(RegMapPlan, ReadRangeRunsFromLowestToHighestAddress)
{
    struct Case
    {
        const char* map;
        bool byteAddressed;
        int start, end, registers;
    };
    const Case cases[] = {
        {"gappy", false, 8, 14, 6}, {"Overlap", false, 20, 22, 2}, {"Bytes", true, 4096, 4101, 3}};
    for (const Case& c : cases) {
        const TMapRange r = MapReadRange(cat, MapRowIndexes(cat, c.map), c.byteAddressed);
        EXPECT_EQ(r.Start, c.start) << c.map;
        EXPECT_EQ(r.End, c.end) << c.map;
        EXPECT_EQ(r.RegisterCount, c.registers) << c.map;
    }
    // A map with no rows has no range and is refused.
    EXPECT_THROW(MapReadRange(cat, {}, false), ERegEditPlanError);
}

TEST_F(RegMapPlan, DecodesEveryRowAtItsAddress)
{
    const auto rows = MapRowIndexes(cat, "Gappy");
    const TMapRange range = MapReadRange(cat, rows, false);
    // Registers 8..13: 8 = 0x0102, 9 = "AB", 10 = gap, 11 = gap, 12..13 = 0x00010002.
    const TRegisterBytes block{1, 2, 'A', 'B', 0xEE, 0xEE, 0xEE, 0xEE, 0, 1, 0, 2};
    // Decoding clears a row's changed flag and sets OldValue to the decoded value, as the checks
    // below show.
    cat.SetChangedFlag(rows[0], true);
    EXPECT_TRUE(DecodeMapRows(cat, rows, range, block, false).isEmpty());
    EXPECT_EQ(row(0).VarName, "Third");
    EXPECT_EQ(*row(0).DataValue, 65538.0);
    EXPECT_EQ(*row(0).OldValue, 65538.0);
    EXPECT_EQ(*row(1).DataValue, 258.0);
    EXPECT_EQ(row(2).DataValueText, "AB");
    EXPECT_FALSE(cat.GetChangedFlag(rows[0]));

    // A block too short for the last row marks that row and fills the others.
    cat.UpdateRegister(0, [](TModbusRegisterRow& r) { r.DataHex = "00 01 00 02"; });
    // Dropping two bytes leaves 10, which cuts off Third at 12..13 (bytes 8..11). Its earlier hex
    // is wrapped in asterisks, its value is cleared, and one failure is returned.
    const QStringList failures =
        DecodeMapRows(cat, rows, range, TRegisterBytes(block.begin(), block.end() - 2), false);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(row(0).DataHex, "*00 01 00 02*");
    EXPECT_FALSE(row(0).DataValue);
    EXPECT_EQ(*row(1).DataValue, 258.0);

    // Byte map: 4096..4100 with little-endian words.
    const auto bytes = MapRowIndexes(cat, "Bytes");
    const TMapRange br = MapReadRange(cat, bytes, true);
    // Byte-map words are little-endian, so 0x34 0x12 reads as 0x1234; the sixth byte fills the
    // third register and belongs to no row.
    DecodeMapRows(cat, bytes, br, {7, 0x34, 0x12, 0x02, 0x01, 0x99}, false);
    EXPECT_EQ(*row(5).DataValue, 7.0);
    EXPECT_EQ(*row(6).DataValue, 0x1234);
    EXPECT_EQ(*row(7).DataValue, 0x0102);
}

TEST_F(RegMapPlan, WritesContiguousRunsAndRefusesWhatCannotBeSent)
{
    const auto rows = MapRowIndexes(cat, "Gappy");
    // Every row is still empty, so planning throws, and the message quotes the name and address of
    // an empty row.
    try {
        PlanWrite(cat, rows, false, false);
        FAIL() << "rows without value were planned";
    } catch (const ERegEditPlanError& e) {
        EXPECT_TRUE(e.message().contains("\"First\" (address 8)")) << e.message().toStdString();
    }
    // Third 70000 = 0x00011170 gives bytes 0,1,0x11,0x70, First 258 gives 1,2, and Second 0x4142
    // gives 'A','B'. The gap at 10..11 splits them into runs 8..9 and 12..13.
    setValue(0, 70000);
    setValue(1, 258);
    setValue(2, 0x4142);
    // Third's OldValue of 1 against 70000 makes a record; Second's OldValue equals its new value,
    // so it makes none.
    cat.UpdateRegister(0, [](TModbusRegisterRow& r) { r.OldValue = 1; });
    cat.UpdateRegister(2, [](TModbusRegisterRow& r) { r.OldValue = 0x4142; });
    const TWritePlan plan = PlanWrite(cat, rows, false, false);
    ASSERT_EQ(plan.Runs.size(), 2u);
    EXPECT_EQ(plan.Runs[0].Start, 8);
    EXPECT_EQ(plan.Runs[0].Bytes, (TRegisterBytes{1, 2, 'A', 'B'}));
    EXPECT_EQ(plan.Runs[0].RegisterCount(), 2);
    EXPECT_EQ(plan.Runs[1].Start, 12);
    EXPECT_EQ(plan.Runs[1].Bytes, (TRegisterBytes{0, 1, 0x11, 0x70}));
    // Only the logged row whose value changed becomes a user event.
    ASSERT_EQ(plan.Changes.size(), 1u);
    EXPECT_EQ(plan.Changes[0], (TChangeLogRecord{0, 12, 1.0f, 70000.0f}));

    setValue(3, 1);
    setValue(4, 2);
    // Inside at 21 lies within Long's 20..21, so the Overlap map cannot be planned.
    // OverlappingRows names row 3 for row 4, and nothing for First.
    EXPECT_THROW(PlanWrite(cat, MapRowIndexes(cat, "Overlap"), false, false), ERegEditPlanError);
    EXPECT_EQ(OverlappingRows(cat, 4), std::vector<int>{3});
    EXPECT_TRUE(OverlappingRows(cat, 1).empty());

    // Byte map, five bytes: one run whose last register takes the device's next byte.
    setValue(5, 7);
    setValue(6, 0x1234);
    setValue(7, 0x0102);
    const TWritePlan bytes = PlanWrite(cat, MapRowIndexes(cat, "Bytes"), true, false);
    ASSERT_EQ(bytes.Runs.size(), 1u);
    // Five bytes are an odd count, so the run is three registers long and ends one past at 4101.
    EXPECT_TRUE(bytes.Runs[0].NeedsTrailingByte);
    EXPECT_EQ(bytes.Runs[0].End, 4101);
    EXPECT_EQ(bytes.Runs[0].RegisterCount(), 3);
    // A value outside its type is refused by the encoding.
    setValue(5, 256);
    EXPECT_THROW(PlanWrite(cat, MapRowIndexes(cat, "Bytes"), true, false), ERangeError);
}

TEST(RegEditChecks, EditTextsAreCheckedByColumn)
{
    struct Case
    {
        TRegEditField field;
        const char* text;
        bool refused;
    };
    const Case cases[] = {
        {TRegEditField::Hex, "0A0B", false},   {TRegEditField::Hex, "0a 0b", false},
        {TRegEditField::Hex, "0A0", true},     {TRegEditField::Hex, "0G", true},
        {TRegEditField::Hex, "", true},        {TRegEditField::Number, "-12.5", false},
        {TRegEditField::Number, "1-2", false}, // left to the conversion, which refuses it
        {TRegEditField::Number, "nan", true},  {TRegEditField::Number, "1e5", true},
        {TRegEditField::Text, "AB", false},    {TRegEditField::Text, "ABC", true},
    };
    // A message means the text is refused. Hex needs whole pairs of hex digits, with spaces and
    // lower case allowed. A number rejects nan and exponents, and text allows two characters.
    for (const Case& c : cases)
        EXPECT_EQ(EditValidateMessage(c.field, c.text).has_value(), c.refused) << c.text;
    EXPECT_EQ(*EditValidateMessage(TRegEditField::Text, "ABC"),
              "Invalid Data Value!\rOnly 2 ASCII characters allowed for this data type.");
}

TEST(RegEditChecks, DataLogLineKeepsOneRecord)
{
    const QDateTime t(QDate(2026, 12, 12), QTime(17, 5, 9));
    // The time is written as yyyy/MM/dd HH:mm:ss and each later field follows a comma. An empty
    // last value therefore leaves a trailing comma, and no values leave none. A tag with a comma,
    // quote or line break is quoted with its quotes doubled, so the line stays one CSV record.
    EXPECT_EQ(DataLogLine(t, "1", {"12", "3.5", ""}), "2026/12/12 17:05:09,1,12,3.5,");
    EXPECT_EQ(DataLogLine(t, "tag", {}), "2026/12/12 17:05:09,tag");
    EXPECT_EQ(DataLogLine(t, "a,\"b\"\nc", {"1"}), "2026/12/12 17:05:09,\"a,\"\"b\"\"\nc\",1");
}
