// The value accessors over the middle tier's table, filled from the simulated RV-500 on a
// pseudo-terminal.
#include "pd_valueaccessors.h"

#include "Exceptions.h"
#include "device/DeviceFixture.h"
#include "modbus/TraceRecorder.h"

#include <gtest/gtest.h>

namespace {
using K = TSimJournalEntry::TKind;

// Fixture that starts the simulated device and builds the accessors over the fixture's tier; every
// test here calls startDevice before it reads a value.
class ValueAccessors : public TDeviceFixture
{
  protected:
    // Empty until startDevice runs, so any use before it dereferences a null pointer.
    std::unique_ptr<TValueAccessors> values;
    void startDevice()
    {
        // start() comes first because the accessors are built over *tier, which is only
        // dereferenced afterwards.
        start();
        values = std::make_unique<TValueAccessors>(*tier);
    }
    // Collects the start address of every request in the simulator's journal whose function byte
    // is 0x10 (the Modbus write-multiple-registers code). The address is taken from bytes 2 and 3,
    // high byte first, so bytes 0x2E 0xE2 give 0x2EE2 = 12002.
    std::vector<int> presetAddresses()
    {
        std::vector<int> out;
        for (const auto& e : sim->Journal(K::Request))
            if (std::uint8_t(e.Bytes[1]) == 0x10)
                out.push_back((std::uint8_t(e.Bytes[2]) << 8) | std::uint8_t(e.Bytes[3]));
        return out;
    }
};

// A quiet NaN that the tests write directly into a row's DataValue.
const double kNaN = std::nan("");
} // namespace

// After maps 200 and 201 are read from the simulator, each listed variable gives the same number
// as an integer, as a float and as a shadow integer. The shadow copy keeps the value as it was
// read, so later changes to DataValue do not move it.
TEST_F(ValueAccessors, ReadsTheDeviceTableAsIntegersAndFloats)
{
    startDevice();
    tier->Read_MapRange(200);
    tier->Read_MapRange(201);
    struct Case
    {
        int map, var;
        int asInt;
        float asFloat;
    };
    // The last case rounds 850.25 down to 850 for the integer reads, while the float read keeps
    // the fraction.
    const Case cases[] = {
        {200, 1030, 2, 2.0f}, {200, 1031, 2, 2.0f},      {200, 1036, 2, 2.0f},
        {201, 1039, 3, 3.0f}, {201, 1052, 850, 850.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.var);
        EXPECT_EQ(values->GetIntValue(c.map, c.var), c.asInt);
        EXPECT_EQ(values->GetFloatValue(c.map, c.var), c.asFloat);
        EXPECT_EQ(values->GetShadowIntValue(c.map, c.var), c.asInt);
    }
    // Halves go to the even neighbour, as the device view always rounded.
    var(201, 1052).DataValue = 850.5;
    // Halves round to the even neighbour and not away from zero: 850.5 gives 850 and 851.5 gives
    // 852.
    EXPECT_EQ(values->GetIntValue(201, 1052), 850);
    var(201, 1052).DataValue = 851.5;
    EXPECT_EQ(values->GetIntValue(201, 1052), 852);
    // The shadow still holds the 850.25 that was read, although DataValue has been overwritten
    // twice.
    EXPECT_EQ(values->GetShadowFloatValue(201, 1052), 850.25f);
}

// The float read gives NaN and leaves a trace line. The integer read raises ERangeError for a NaN
// or a value outside 32 bits and EConvertError for a missing row. The Try variant turns each of
// these into nullopt.
TEST_F(ValueAccessors, NaNAbsentRowsAndValuesBeyond32Bits)
{
    startDevice();
    tier->Read_MapRange(201);
    // The recorder collects the trace lines that the accessor calls below emit, so Contains can
    // check them.
    TTraceRecorder trace;

    var(201, 1052).DataValue = kNaN;
    EXPECT_TRUE(std::isnan(values->GetFloatValue(201, 1052)));
    EXPECT_TRUE(trace.Contains(QStringLiteral("Get NAN: 201, 1052")));
    EXPECT_THROW(values->GetIntValue(201, 1052), ERangeError);
    EXPECT_EQ(values->TryGetIntValue(201, 1052), std::nullopt);

    // Storing a NaN is reported in the trace but is not refused: the call returns true and the row
    // holds the NaN.
    EXPECT_TRUE(values->PutFloatValue(201, 1052, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_TRUE(trace.Contains(QStringLiteral("Put NAN: 201, 1052")));
    EXPECT_TRUE(std::isnan(*var(201, 1052).DataValue)); // stored all the same

    // Each of these lies outside int's range after rounding. 2147483647.5 is a half, so it goes to
    // the even 2147483648, one past INT_MAX.
    for (double big : {3e9, -3e9, 2147483647.5, 1e300}) {
        SCOPED_TRACE(big);
        var(201, 1052).DataValue = big;
        EXPECT_THROW(values->GetIntValue(201, 1052), ERangeError);
        EXPECT_EQ(values->TryGetIntValue(201, 1052), std::nullopt);
    }
    // The exact bounds of int are accepted in both directions.
    var(201, 1052).DataValue = 2147483647.0;
    EXPECT_EQ(values->GetIntValue(201, 1052), 2147483647);
    var(201, 1052).DataValue = -2147483648.0;
    // The minimum is spelled -2147483647 - 1 because the literal 2147483648 does not fit in int,
    // so -2147483648 would not have type int.
    EXPECT_EQ(values->TryGetIntValue(201, 1052), -2147483647 - 1);

    // A row the table lacks: the stores say so, the float reads NaN, the integer raises.
    EXPECT_FALSE(values->PutIntValue(201, 4711, 1));
    EXPECT_FALSE(values->PutFloatValue(4711, 1052, 1.0f));
    EXPECT_TRUE(std::isnan(values->GetFloatValue(201, 4711)));
    EXPECT_TRUE(trace.Contains(QStringLiteral("Get NAN: 201, 4711")));
    // A missing row raises EConvertError, not ERangeError, which keeps "no such row" apart from
    // "value out of range".
    EXPECT_THROW(values->GetIntValue(201, 4711), EConvertError);
    EXPECT_EQ(values->TryGetIntValue(201, 4711), std::nullopt);
    // A row never read: no value yet.
    EXPECT_THROW(values->GetShadowIntValue(300, 1067), EConvertError);
}

// The Lookup calls return the stored double as an optional and emit no trace lines. A NaN counts
// as present; only a missing or never-read row gives nullopt.
TEST_F(ValueAccessors, LookupsGiveTheStoredValuesAsTheyAreAndSayNothing)
{
    startDevice();
    tier->Read_MapRange(201);
    TTraceRecorder trace;
    var(201, 1052).DataValue = kNaN;
    const std::optional<double> nan = values->LookupValue(201, 1052);
    ASSERT_TRUE(nan.has_value()) << "a NaN is a value, not a missing one";
    EXPECT_TRUE(std::isnan(*nan));
    // The shadow holds 850.25 as a float widened to double; 850.25 is exact in both types, so the
    // comparison is exact.
    EXPECT_EQ(values->LookupShadowValue(201, 1052), double(850.25f));
    EXPECT_EQ(values->LookupValue(201, 4711), std::nullopt);
    EXPECT_EQ(values->LookupShadowValue(300, 1067), std::nullopt) << "a row never read";
    // None of the lookups above added a trace line, unlike GetFloatValue on the same NaN row.
    EXPECT_TRUE(trace.Lines.isEmpty());
    // PutStrValue on a map the table lacks returns false, just as the numeric stores do.
    EXPECT_FALSE(values->PutStrValue(4711, 1297, QStringLiteral("x")));
}

// WriteMapRangeIfChanged sends a range only after one of its values has changed, or when the
// second argument forces it; otherwise it returns false and traces "* No changes to write *".
TEST_F(ValueAccessors, WritesOnlyChangedRangesToTheDevice)
{
    startDevice();
    tier->Read_MapRange(200);
    tier->Read_MapRange(201);
    tier->Read_MapRange(1001);
    // The journal is cleared so that only the writes made below are counted.
    sim->ClearJournal();
    TTraceRecorder trace;

    EXPECT_FALSE(values->WriteMapRangeIfChanged(201, false));
    EXPECT_FALSE(values->WriteMapRangeEEPROMIfChanged(1001, false));
    EXPECT_EQ(trace.Lines.filter(QStringLiteral("* No changes to write *")).size(), 2);
    EXPECT_TRUE(sim->Journal(K::Request).empty());

    // After one value in map 200 changes, exactly one preset request goes out, and it starts at
    // that map range's first address.
    EXPECT_TRUE(values->PutIntValue(200, 1031, 3));
    EXPECT_TRUE(values->WriteMapRangeIfChanged(200, false));
    EXPECT_EQ(presetAddresses(), std::vector<int>{tier->GetMapRangeStart(200)});
    // The simulator register that the write reached now holds the new value 3.
    EXPECT_EQ(reg(SimRamAddress(0, 12002)), 3);

    sim->ClearJournal();
    // With the force flag set, map 201 is written although nothing in it changed.
    EXPECT_TRUE(values->WriteMapRangeIfChanged(201, true)); // forced without a change
    EXPECT_EQ(presetAddresses(), std::vector<int>{tier->GetMapRangeStart(201)});
}

// ReadConfigText returns a zero-terminated buffer one byte longer than the length asked for, so 64
// gives 65 bytes with byte 64 set to zero.
TEST_F(ValueAccessors, ConfigTextBuffers)
{
    startDevice();
    tier->Read_MapRange(1001);
    const QByteArray read = values->ReadConfigText(1001, 1296, 64);
    EXPECT_EQ(read.size(), 65);
    EXPECT_EQ(read.left(14), QByteArray("User configura"));
    EXPECT_EQ(read[64], '\0');

    // $FF fillers and the positions past a short text become zeros; the length cuts.
    QString stored =
        QStringLiteral("Acme\u20AC") + QString(3, QChar(0xFF)) + QStringLiteral("Well");
    // The stored text has a euro sign, three U+00FF fillers and then "Well", eleven characters in
    // all.
    tier->FDataStore.SetStrValue(1001, 1296, stored);
    // Expected: the euro as byte 0x80 at position 4, zeros at 5 to 7 where the fillers were,
    // "Well" at 8 to 11, and zeros up to byte 64.
    QByteArray expected(65, '\0');
    expected.replace(0, 5, QByteArray("Acme\x80"));
    expected.replace(8, 4, QByteArray("Well"));
    EXPECT_EQ(values->ReadConfigText(1001, 1296, 64), expected);
    // A length of 10 keeps bytes 0 to 9 only, so "ll" at 10 and 11 becomes zero; the buffer is
    // still 65 bytes.
    expected.replace(10, 2, QByteArray(2, '\0'));
    EXPECT_EQ(values->ReadConfigText(1001, 1296, 10), expected);
    // Asking for 500 bytes still returns 65 here.
    EXPECT_EQ(values->ReadConfigText(1001, 1296, 500).size(), 65);
    // A row the table lacks reads as 65 zero bytes and raises no error.
    EXPECT_EQ(values->ReadConfigText(1001, 4711, 64), QByteArray(65, '\0'));
}
