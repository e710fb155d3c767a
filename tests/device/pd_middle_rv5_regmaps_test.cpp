/*
 * Checks the RV-500 register map tables for versions 0 and 1 against fixed facts. It covers how
 * many rows, variables and logged rows each table has, and that each map range is contiguous at
 * its stated start and size. It checks that the two versions differ only in addresses, by each
 * range's Ver1Offset. It also covers the shape of every row, the two address globals chosen per
 * version, the naming rules, and that each named TRegVar picks exactly one row. The range tests
 * depend on Facts listing the ranges in the same order as RegisterMapRanges().
 */
#include "header.h"
#include "pd_middle_rv5_regmaps.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

// One documented map range: its map ID, the address of its first row in each version, the total
// registers summed over its rows' DataSize, the row count and its memory. There are fewer rows
// than registers where a row takes two registers, as in map 201 (53 registers, 28 rows).
struct TRangeFacts
{
    int mapId;
    int firstVer0;
    int firstVer1;
    int registers;
    int rows;
    TMapMemory memory;
};

// The map ranges as the device documents them, in append order.
const TRangeFacts Facts[] = {
    {100, 10001, 1000, 17, 17, TMapMemory::RAM},
    {101, 10008, 1007, 6, 6, TMapMemory::RAM},
    {102, 10014, 1013, 1, 1, TMapMemory::RAM},
    {99, 11001, 1200, 6, 6, TMapMemory::RAM},
    {200, 12001, 2000, 8, 8, TMapMemory::RAM},
    {201, 12009, 2008, 53, 28, TMapMemory::RAM},
    {202, 12062, 2061, 2, 1, TMapMemory::RAM},
    {203, 12009, 2008, 3, 3, TMapMemory::RAM},
    {204, 12036, 2035, 2, 1, TMapMemory::RAM},
    {300, 13001, 4000, 5, 4, TMapMemory::RAM},
    {301, 13006, 4005, 6, 4, TMapMemory::RAM},
    {500, 17001, 8000, 76, 38, TMapMemory::RAM},
    {501, 17077, 8076, 2, 1, TMapMemory::RAM},
    {502, 17079, 8078, 2, 1, TMapMemory::RAM},
    {503, 17011, 8010, 18, 9, TMapMemory::RAM},
    {504, 17041, 8040, 6, 3, TMapMemory::RAM},
    {600, 20001, 70, 2, 2, TMapMemory::RAM},
    {700, 20010, 10000, 6, 6, TMapMemory::RAM},
    {800, 32768, 32768, 25, 22, TMapMemory::EEPROM},
    {801, 32768, 32768, 6, 6, TMapMemory::EEPROM},
    {802, 32786, 32786, 8, 7, TMapMemory::EEPROM},
    {1000, 33056, 33056, 62, 34, TMapMemory::EEPROM},
    {1001, 32928, 32928, 128, 4, TMapMemory::EEPROM},
    {1002, 33120, 33120, 52, 28, TMapMemory::EEPROM},
    {1003, 33172, 33172, 4, 2, TMapMemory::EEPROM},
    {1004, 33056, 33056, 15, 10, TMapMemory::EEPROM},
    {1005, 32960, 32960, 32, 1, TMapMemory::EEPROM},
    {1006, 32928, 32928, 32, 1, TMapMemory::EEPROM},
    {1007, 32938, 32938, 10, 1, TMapMemory::EEPROM},
};

// Copies the rows of one map in table order; the callers sort them by address when they need to.
std::vector<TRegisterMapRow> RowsOf(const TRegisterMapVersion& v, int mapId)
{
    std::vector<TRegisterMapRow> rows;
    for (const TRegisterMapRow& r : v.Rows)
        if (r.MapID == mapId)
            rows.push_back(r);
    return rows;
}

// Returns the first row with both IDs, or nullptr when none matches.
const TRegisterMapRow* Find(const TRegisterMapVersion& v, int mapId, int varId)
{
    for (const TRegisterMapRow& r : v.Rows)
        if (r.MapID == mapId && r.VarID == varId)
            return &r;
    return nullptr;
}

} // namespace

TEST(RegisterMaps, CountsOfBothVersions)
{
    for (const TRegisterMapVersion* v : {&RegisterMap_Ver0(), &RegisterMap_Ver1()}) {
        // 255 rows hold only 208 distinct VarIDs because one variable can be a row of several
        // maps; for example, 1009 is in both 100 and 101.
        ASSERT_EQ(v->Rows.size(), 255u);
        std::set<int> vars;
        int logged = 0;
        for (const TRegisterMapRow& r : v->Rows) {
            vars.insert(r.VarID);
            if (r.Logging) {
                ++logged;
                // Logged rows may only come from maps 200 to 203.
                EXPECT_TRUE(r.MapID >= 200 && r.MapID <= 203) << r.VarID;
            }
        }
        EXPECT_EQ(vars.size(), 208u);
        EXPECT_EQ(logged, 32);
    }
}

TEST(RegisterMaps, EveryRangeIsContiguousWithItsDocumentedPlaceAndSize)
{
    const auto ranges = RegisterMapRanges();
    ASSERT_EQ(ranges.size(), std::size(Facts));
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        const TRangeFacts& f = Facts[i];
        EXPECT_EQ(ranges[i].MapID, f.mapId);
        EXPECT_EQ(ranges[i].Memory, f.memory) << f.mapId;
        for (const TRegisterMapVersion* v : {&RegisterMap_Ver0(), &RegisterMap_Ver1()}) {
            auto rows = RowsOf(*v, f.mapId);
            ASSERT_EQ(int(rows.size()), f.rows) << f.mapId;
            // Rows are sorted by address so each one must start exactly at the End() of the row
            // before; any gap or overlap fails here.
            std::stable_sort(rows.begin(), rows.end(),
                             [](auto& a, auto& b) { return a.Address < b.Address; });
            EXPECT_EQ(rows.front().Address, v->Version == 0 ? f.firstVer0 : f.firstVer1) << f.mapId;
            int next = rows.front().Address;
            int size = 0;
            for (const TRegisterMapRow& r : rows) {
                EXPECT_EQ(r.Address, next) << "gap before VarID " << r.VarID;
                next = r.End();
                size += r.DataSize;
            }
            EXPECT_EQ(size, f.registers) << f.mapId;
        }
    }
}

TEST(RegisterMaps, RowsAreTheSameInBothVersionsButTheAddresses)
{
    const auto& v0 = RegisterMap_Ver0();
    const auto& v1 = RegisterMap_Ver1();
    for (std::size_t i = 0; i < v0.Rows.size(); ++i) {
        const TRegisterMapRow& a = v0.Rows[i];
        const TRegisterMapRow& b = v1.Rows[i];
        EXPECT_EQ(std::tie(a.VarID, a.MapID, a.VarName, a.DataType, a.DataSize, a.Logging),
                  std::tie(b.VarID, b.MapID, b.VarName, b.DataType, b.DataSize, b.Logging));
        // Rows pair up by index across the versions. Each address moves by its range's Ver1Offset:
        // map 100 goes from 10001 to 1000, an offset of -9001.
        EXPECT_EQ(b.Address - a.Address, FindRegisterMapRange(a.MapID)->Ver1Offset);
    }
}

TEST(RegisterMaps, RowShapes)
{
    for (const TRegisterMapVersion* v : {&RegisterMap_Ver0(), &RegisterMap_Ver1()}) {
        std::map<int, TRegisterMapRow> byVar;
        for (const TRegisterMapRow& r : v->Rows) {
            // Words take one register and longs and singles take two. Texts have no fixed size
            // here and must be 10 or 32 registers.
            const int expectedSize = r.DataType == rdtWord ? 1 : r.DataType == rdtText ? 0 : 2;
            EXPECT_TRUE(r.DataType == rdtWord || r.DataType == rdtLong || r.DataType == rdtSingle ||
                        r.DataType == rdtText);
            if (expectedSize)
                EXPECT_EQ(r.DataSize, expectedSize) << r.VarID;
            else
                EXPECT_TRUE(r.DataSize == 10 || r.DataSize == 32) << r.VarID;
            EXPECT_LE(r.VarName.size(), 50u);
            // A VarID never has two addresses, types, sizes or logging flags.
            auto [it, fresh] = byVar.try_emplace(r.VarID, r);
            if (!fresh) {
                EXPECT_EQ(std::tie(it->second.Address, it->second.DataType, it->second.DataSize,
                                   it->second.Logging, it->second.VarName),
                          std::tie(r.Address, r.DataType, r.DataSize, r.Logging, r.VarName))
                    << r.VarID;
            }
        }
    }
    const auto& v0 = RegisterMap_Ver0();
    EXPECT_EQ(Find(v0, 301, 1074)->VarName, "Analog Out1 - Decimal Location");
    EXPECT_EQ(Find(v0, 502, 1138)->VarName, "AO1 Ouput Current (mA)");
    EXPECT_EQ(Find(v0, 500, 1288)->VarName, "T1 Previous Hour Run Time(GAL)");
    EXPECT_EQ(Find(v0, 1000, 1304)->Address, 33087);
    EXPECT_EQ(Find(v0, 1002, 1332)->VarName, "Dummy Variable 2");
    EXPECT_EQ(Find(v0, 800, 1339)->DataType, rdtLong);
    EXPECT_FALSE(Find(v0, 201, 1052)->Logging);
    EXPECT_TRUE(Find(v0, 201, 1053)->Logging);
    // The well name lies inside user configuration text 1.
    const TRegisterMapRow* well = Find(v0, 1007, 1347);
    const TRegisterMapRow* text1 = Find(v0, 1006, 1296);
    // Worked check: map 1007's row at 32938 with 10 registers ends by 32948, inside map 1006's row
    // at 32928 with 32 registers, which ends at 32960.
    EXPECT_TRUE(well->Address >= text1->Address && well->End() <= text1->End());
}

TEST(RegisterMaps, AddressGlobalsFollowTheVersion)
{
    struct Case
    {
        int version;
        int slave;
        int command;
    };
    // Version 7 is mapped like version 1. The globals are zeroed first so the test can see that
    // SetRegisterMapGlobals sets them.
    for (const Case c : {Case{0, 10010, 20001}, Case{1, 1009, 70}, Case{7, 1009, 70}}) {
        const TRegisterMapVersion& map = RegisterMapForVersion(c.version);
        SlaveAddressRegister = CommandRegister = 0;
        SetRegisterMapGlobals(map);
        EXPECT_EQ(SlaveAddressRegister, c.slave);
        EXPECT_EQ(CommandRegister, c.command);
        // The slave address register is variable 1009 in maps 100 and 101, and the command
        // register is variable 1139 in map 600.
        EXPECT_EQ(Find(map, 100, 1009)->Address, c.slave);
        EXPECT_EQ(Find(map, 101, 1009)->Address, c.slave);
        EXPECT_EQ(Find(map, 600, 1139)->Address, c.command);
    }
    // The shared declarations set the same two addresses at connect time.
    for (int version : {0, 1}) {
        SetRegisterAddresses(version);
        EXPECT_EQ(SlaveAddressRegister, RegisterMapForVersion(version).SlaveAddressRegister);
        EXPECT_EQ(CommandRegister, RegisterMapForVersion(version).CommandRegister);
    }
    // The loop above changed the shared address globals, so they are reset before the next test.
    ResetSharedDeclarations();
}

TEST(RegisterMaps, CatalogueNamesAreUniqueAndShort)
{
    std::set<std::string_view> names;
    for (const TRegisterMapRange& r : RegisterMapRanges()) {
        EXPECT_TRUE(names.insert(r.Title).second) << r.Title;
        EXPECT_LE(r.Title.size(), 30u);
        // Titles and variable names may not contain a comma or a square bracket. Only version 0
        // names are scanned because the rows test makes both versions' names equal.
        EXPECT_EQ(r.Title.find_first_of(",[]"), std::string_view::npos) << r.Title;
    }
    for (const TRegisterMapRow& r : RegisterMap_Ver0().Rows)
        EXPECT_EQ(r.VarName.find_first_of(",[]"), std::string_view::npos) << r.VarName;
}

TEST(RegisterMaps, NamedVariablesAreRowsOfTheirMaps)
{
    // Several variables share a name across maps, such as "Contract Hour" and the T1 factor names.
    // The "+ 11" entries name the twelfth item of a run and "+ 3" the fourth.
    const std::pair<TRegVar, std::string_view> named[] = {
        {rvProductCode, "Product Code"},
        {rvSerialNumberHigh, "Serial Number High"},
        {rvSerialNumberLow, "Serial Number Low"},
        {rvContractHour, "Contract Hour"},
        {rvLogContractHour, "Contract Hour"},
        {rvUserConfig1, "User Config 1"},
        {rvWellname, "Wellname"},
        {rvT1VolumeUnits, "T1 - Volume Units"},
        {rvT1VolumeDecimal, "T1 - Volume Decimal"},
        {rvT1RateVolumeUnits, "T1 - Rate Volume Units"},
        {rvT1RateTimeBase, "T1 - Rate Time Base"},
        {rvT1RateDecimal, "T1 - Rate Decimal"},
        {rvT1SamplePeriod, "T1 - Sample Period"},
        {rvT1AmplifierSetting, "T1 - Amplifier Setting"},
        {rvT1LowFreqCutoff, "T1 - Low Freq. Cutoff"},
        {rvT1LowFlowCutoff, "T1 - Low Flow Cutoff"},
        {rvPulseOut1Source, "Pulse Out 1 - Source"},
        {rvPulseOut1Duration, "Pulse Out 1 - Duration"},
        {rvPulseOut1DecimalLocation, "Pulse Out 1 - Decimal Location"},
        {rvPulseOut1ScaleFactor, "Pulse Out 1 - Scale Factor"},
        {rvAnalogOut1Source, "Analog Out 1 - Source"},
        {rvAnalogOut1DecimalLocation, "Analog Out1 - Decimal Location"},
        {rvAnalogOut1LowValue, "Analog Out 1 - Low Value"},
        {rvAnalogOut1HighValue, "Analog Out 1 - High Value"},
        {rvFirmwareVersion, "Firmware Version"},
        {rvManufactureDate, "Manufacture Date"},
        {rvSalesDate, "Sales Date"},
        {rvKeypadLockCode, "Keypad Lock Code"},
        {rvKeypadLockEnable, "Keypad Lock Enable"},
        {rvLcdContrast, "LCD Contrast Setting"},
        {rvPowerMode, "Power Mode"},
        {rvSlaveAddress, "Port0 - Slave Address"},
        {rvBaudRate, "Port0 - Baud Rate"},
        {rvPortPowerMode, "Power Mode"},
        {rvPortSlaveAddress, "Port0 - Slave Address"},
        {rvPortBaudRate, "Port0 - Baud Rate"},
        {rvPortBusDelay, "Port0 - Bus Delay"},
        {rvPortBusTimeout, "Port0 - Bus Timeout"},
        {rvUserConfig2, "User Config 2"},
        {rvT1FactorType, "T1 - Factor Type"},
        {rvT1FactorUnits, "T1 - Factor Units"},
        {rvT1FactorDecimal, "T1 - Factor Decimal"},
        {rvT1Frequency1, "T1 - Frequency 1"},
        {rvT1Factor1, "T1 - Factor 1"},
        {rvT1Frequency1 + 11, "T1 - Frequency 12"},
        {rvT1Factor1 + 11, "T1 - Factor 12"},
        {rvT1CorrectionFactor, "T1 - Correction Factor"},
        {rvBackupFactorType, "T1 - Factor Type"},
        {rvBackupFactorUnits, "T1 - Factor Units"},
        {rvBackupFactorDecimal, "T1 - Factor Decimal"},
        {rvBackupFrequency1, "T1 - Frequency 1"},
        {rvBackupFactor1, "T1 - Factor 1"},
        {rvBackupFrequency1 + 11, "T1 - Frequency 12"},
        {rvBackupFactor1 + 11, "T1 - Factor 12"},
        {rvKFactorBackupDate, "Last K-Factor Backup Date"},
        {rvKFactorBackupTime, "Last K-Factor Backup Time"},
        {rvAtmosphericPress, "Atmospheric Press"},
        {rvWorkingPress, "Working Press"},
        {rvWorkingTemp, "Working Temp"},
        {rvBasePress, "Base Press"},
        {rvBaseTemp, "Base Temp"},
        {rvAtmosphericPressUnits, "Atmospheric Press Units"},
        {rvWorkingPressUnits, "Working Press Units"},
        {rvWorkingTempUnits, "Working Temp Units"},
        {rvBasePressUnits, "Base Press Units"},
        {rvBaseTempUnits, "Base Temp Units"},
        {rvWorkingCompressibility, "Working Compressibility"},
        {rvBaseCompressibility, "Base Compressibility"},
        {rvMethane, "Methane"},
        {rvNitrogen, "Nitrogen"},
        {rvCarbonDioxide, "Carbon Dioxide"},
        {rvEthane, "Ethane"},
        {rvPropane, "Propane"},
        {rvArgon, "Argon"},
        {rvWater, "Water"},
        {rvHydrogenSulfide, "Hydrogen Sulfide"},
        {rvHydrogen, "Hydrogen"},
        {rvCarbonMonoxide, "Carbon Monoxide"},
        {rvHelium, "Helium"},
        {rvOxygen, "Oxygen"},
        {rvIButane, "i-Butane"},
        {rvNButane, "n-Butane"},
        {rvIPentane, "i-Pentane"},
        {rvNPentane, "n-Pentane"},
        {rvNHexane, "n-Hexane"},
        {rvNHeptane, "n-Heptane"},
        {rvNOctane, "n-Octane"},
        {rvNNonane, "n-Nonane"},
        {rvNDecane, "n-Decane"},
        {rvUserConfigText1, "User Config 1"},
        {rvUserConfigText1 + 3, "User Config 4"},
        {rvRealYear, "Real Year"},
        {rvRealYear + 5, "Real Second"},
        {rvSummaryFactorType, "T1 - Factor Type"},
        {rvSummaryFactorUnits, "T1 - Factor Units"},
        {rvSummaryFactorDecimal, "T1 - Factor Decimal"},
        {rvSummaryFactor1, "T1 - Factor 1"},
        {rvSummaryBasePress, "Base Press"},
        {rvSummaryBaseTemp, "Base Temp"},
        {rvSummaryBasePressUnits, "Base Press Units"},
        {rvSummaryBaseTempUnits, "Base Temp Units"},
        {rvPO1Pulses, "PO1 Pulses"},
        {rvAO1OutputCurrent, "AO1 Ouput Current (mA)"},
        {rvT1GrandTotal, "T1 Grand Total"},
        {rvT1FlowRate, "T1 Instantaneous Flow Rate"},
        {rvT1DailyTotal, "T1 Daily Total"},
        {rvT1PreviousDay, "T1 Previous Day"},
        {rvInternalTemperature, "Internal Temperature (degC)"},
        {rvSupplyVoltage, "Supply Voltage (V)"},
        {rvBatteryVoltage, "Battery Voltage (V)"},
        {rvLogHourlyHead, "LOG_HourlyHead"},
        {rvLogHourlyTail, "LOG_HourlyTail"},
        {rvLogDailyHead, "LOG_DailyHead"},
        {rvLogDailyTail, "LOG_DailyTail"},
        {rvLogEventHead, "LOG_EventHead"},
        {rvLogEventTail, "LOG_EventTail"},
        {rvLogHourlyLogs, "LOG_HourlyLogs"},
        {rvControlRegister1, "Control Register 1"},
    };
    // Each named variable must match exactly one version 0 row by both VarID and MapID, and that
    // row must carry the listed name.
    for (const auto& [var, name] : named) {
        int found = 0;
        for (const TRegisterMapRow& r : RegisterMap_Ver0().Rows)
            if (r.VarID == var.VarID && r.MapID == var.MapID) {
                ++found;
                EXPECT_EQ(r.VarName, name);
            }
        EXPECT_EQ(found, 1) << name;
    }
}
