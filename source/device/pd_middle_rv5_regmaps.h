#pragma once
// The RV-500's register maps: the rows that the device middle tier loads into its register
// variable table for the connected device, one constant table per register table version, and
// the map ranges they form. The two versions hold the same rows in the same order; only the
// addresses differ, by one fixed amount per map, so the layout inside each map is the same.
//
// A map range is the set of rows with one MapID; taken in address order its rows are contiguous
// (two filler rows keep maps 1000 and 1002 so), and it is read and written as one block.
#include <QString>
#include <span>
#include <string_view>

// Data-type codes of the register variable table. The device tables use only rdtWord, rdtLong,
// rdtSingle and rdtText; the other two exist for the register-map catalogue.
enum TRegDataType : int {
    rdtBytePair = 1, // one register: high byte x 10000 + low byte
    rdtWord = 2,     // one register, unsigned
    rdtLong = 3,     // two registers, unsigned 32-bit, most significant first
    rdtSingle = 4,   // two registers, IEEE single, most significant first
    rdtAscii2 = 5,   // one register as two characters
    rdtText = 6,     // DataSize registers as DataSize x 2 characters
};

// One row of the register variable table as the device's map defines it (the value columns of
// the table start empty).
struct TRegisterMapRow
{
    int VarID;                // the same VarID is the same variable in every map and version
    int MapID;                // the map range the row belongs to
    int Address;              // first register of the value
    std::string_view VarName; // display name, at most 50 characters, ASCII
    int DataType;             // TRegDataType
    int DataSize;             // registers
    bool Logging;             // a user's change becomes a device user event

    QString Name() const { return QString::fromLatin1(VarName.data(), qsizetype(VarName.size())); }
    int End() const { return Address + DataSize; }
};

enum class TMapMemory { RAM, EEPROM };

// One map range, in the order in which its rows are appended.
struct TRegisterMapRange
{
    int MapID;
    TMapMemory Memory;      // EEPROM maps lie from register 32768 upward
    int Ver1Offset;         // version-1 address = version-0 address + Ver1Offset
    std::string_view Title; // the map's name in the register-map data files (unique, <= 30)

    QString Name() const { return QString::fromLatin1(Title.data(), qsizetype(Title.size())); }
};

// The register table of one version with the two address globals that go with it.
struct TRegisterMapVersion
{
    int Version;
    int SlaveAddressRegister;              // address of VarID 1009 "Port0 - Slave Address"
    int CommandRegister;                   // address of VarID 1139 "Control Register 1"
    std::span<const TRegisterMapRow> Rows; // 255 rows, in append order
};

constexpr int RegisterMapRowCount = 255;
constexpr int RegisterMapRangeCount = 29;

const TRegisterMapVersion& RegisterMap_Ver0();
const TRegisterMapVersion& RegisterMap_Ver1();
// Version 0 for 0, version 1 for any other value (as the device middle tier selects it).
const TRegisterMapVersion& RegisterMapForVersion(int registerTableVer);

// The 29 map ranges in append order.
std::span<const TRegisterMapRange> RegisterMapRanges();
// The range of a MapID; nullptr when the device has no such map.
const TRegisterMapRange* FindRegisterMapRange(int mapId);

// Sets the globals SlaveAddressRegister and CommandRegister to the version's values.
void SetRegisterMapGlobals(const TRegisterMapVersion& map);

// A register variable of the table by its map range and number ("MapID;VarID").
struct TRegVar
{
    int MapID;
    int VarID;
};
// The variable Offset places on in a run of consecutive VarIDs of one map (a table's rows, the
// clock's words, the user texts).
constexpr TRegVar operator+(TRegVar Var, int Offset)
{
    return {Var.MapID, Var.VarID + Offset};
}

// The register variables that the pages, the wizard, the summary and the logs read or store,
// each named as its row above names it. A variable that several maps hold is read and written
// through the map that its reader reads and its writer writes, so it has a name for each.
inline constexpr TRegVar rvProductCode{100, 1000};               // "Product Code"
inline constexpr TRegVar rvSerialNumberHigh{100, 1005};          // "Serial Number High"
inline constexpr TRegVar rvSerialNumberLow{100, 1006};           // "Serial Number Low"
inline constexpr TRegVar rvContractHour{100, 1019};              // "Contract Hour"
inline constexpr TRegVar rvLogContractHour{102, 1019};           // "Contract Hour" of the logs' map
inline constexpr TRegVar rvUserConfig1{1006, 1296};              // "User Config 1"
inline constexpr TRegVar rvWellname{1007, 1347};                 // "Wellname"
inline constexpr TRegVar rvT1VolumeUnits{200, 1030};             // "T1 - Volume Units"
inline constexpr TRegVar rvT1VolumeDecimal{200, 1031};           // "T1 - Volume Decimal"
inline constexpr TRegVar rvT1RateVolumeUnits{200, 1032};         // "T1 - Rate Volume Units"
inline constexpr TRegVar rvT1RateTimeBase{200, 1033};            // "T1 - Rate Time Base"
inline constexpr TRegVar rvT1RateDecimal{200, 1034};             // "T1 - Rate Decimal"
inline constexpr TRegVar rvT1SamplePeriod{200, 1035};            // "T1 - Sample Period"
inline constexpr TRegVar rvT1AmplifierSetting{200, 1036};        // "T1 - Amplifier Setting"
inline constexpr TRegVar rvT1LowFreqCutoff{200, 1109};           // "T1 - Low Freq. Cutoff"
inline constexpr TRegVar rvT1LowFlowCutoff{202, 1110};           // "T1 - Low Flow Cutoff"
inline constexpr TRegVar rvPulseOut1Source{300, 1065};           // "Pulse Out 1 - Source"
inline constexpr TRegVar rvPulseOut1Duration{300, 1066};         // "Pulse Out 1 - Duration"
inline constexpr TRegVar rvPulseOut1DecimalLocation{300, 1067};  // "Pulse Out 1 - Decimal Location"
inline constexpr TRegVar rvPulseOut1ScaleFactor{300, 1068};      // "Pulse Out 1 - Scale Factor"
inline constexpr TRegVar rvAnalogOut1Source{301, 1073};          // "Analog Out 1 - Source"
inline constexpr TRegVar rvAnalogOut1DecimalLocation{301, 1074}; // "Analog Out1 - Decimal Location"
inline constexpr TRegVar rvAnalogOut1LowValue{301, 1075};        // "Analog Out 1 - Low Value"
inline constexpr TRegVar rvAnalogOut1HighValue{301, 1076};       // "Analog Out 1 - High Value"
inline constexpr TRegVar rvUserConfig2{1005, 1297};              // "User Config 2"

// The System Setup page's settings of map 100.
inline constexpr TRegVar rvFirmwareVersion{100, 1002};  // "Firmware Version"
inline constexpr TRegVar rvManufactureDate{100, 1003};  // "Manufacture Date"
inline constexpr TRegVar rvSalesDate{100, 1004};        // "Sales Date"
inline constexpr TRegVar rvKeypadLockCode{100, 1020};   // "Keypad Lock Code"
inline constexpr TRegVar rvKeypadLockEnable{100, 1021}; // "Keypad Lock Enable"
inline constexpr TRegVar rvLcdContrast{100, 1022};      // "LCD Contrast Setting"

// The link settings. The wizard writes them with the rest of map 100 ("Identity and System");
// the Communications Port page reads and writes map 101, which holds only the power mode and
// port 0, so that its Apply sends those registers and nothing of the identity block. The rows
// of both maps are the same registers (the slave address's is SlaveAddressRegister).
inline constexpr TRegVar rvPowerMode{100, 1007};        // "Power Mode"
inline constexpr TRegVar rvSlaveAddress{100, 1009};     // "Port0 - Slave Address"
inline constexpr TRegVar rvBaudRate{100, 1010};         // "Port0 - Baud Rate"
inline constexpr TRegVar rvPortPowerMode{101, 1007};    // "Power Mode"
inline constexpr TRegVar rvPortSlaveAddress{101, 1009}; // "Port0 - Slave Address"
inline constexpr TRegVar rvPortBaudRate{101, 1010};     // "Port0 - Baud Rate"
inline constexpr TRegVar rvPortBusDelay{101, 1011};     // "Port0 - Bus Delay"
inline constexpr TRegVar rvPortBusTimeout{101, 1012};   // "Port0 - Bus Timeout"

// The K-factor of map 201, which the wizard writes as a linear factor and the K-factor page as
// a linear factor or a table of 2 to 12 frequency/factor points; factor 1 is also the linear
// factor. The page backs the settings up into maps 1002 and 1003.
inline constexpr TRegVar rvT1FactorType{201, 1037};         // "T1 - Factor Type", 1 linear
inline constexpr TRegVar rvT1FactorUnits{201, 1038};        // "T1 - Factor Units"
inline constexpr TRegVar rvT1FactorDecimal{201, 1039};      // "T1 - Factor Decimal"
inline constexpr TRegVar rvT1Frequency1{201, 1040};         // "T1 - Frequency 1" (to 12: 1051)
inline constexpr TRegVar rvT1Factor1{201, 1052};            // "T1 - Factor 1" (to 12: 1063)
inline constexpr TRegVar rvT1CorrectionFactor{201, 1064};   // "T1 - Correction Factor"
inline constexpr TRegVar rvBackupFactorType{1002, 1305};    // "T1 - Factor Type"
inline constexpr TRegVar rvBackupFactorUnits{1002, 1306};   // "T1 - Factor Units"
inline constexpr TRegVar rvBackupFactorDecimal{1002, 1307}; // "T1 - Factor Decimal"
inline constexpr TRegVar rvBackupFrequency1{1002, 1308};    // "T1 - Frequency 1" (to 12: 1319)
inline constexpr TRegVar rvBackupFactor1{1002, 1320};       // "T1 - Factor 1" (to 12: 1331)
inline constexpr TRegVar rvKFactorBackupDate{1003, 1333};   // "Last K-Factor Backup Date"
inline constexpr TRegVar rvKFactorBackupTime{1003, 1334};   // "Last K-Factor Backup Time"

// The gas volume correction of map 1000: the conditions with their units, the compressibilities
// and the composition's 21 mole percentages, which the K-factor and gas composition pages read
// and write as one block.
inline constexpr TRegVar rvAtmosphericPress{1000, 1250};       // "Atmospheric Press"
inline constexpr TRegVar rvWorkingPress{1000, 1251};           // "Working Press"
inline constexpr TRegVar rvWorkingTemp{1000, 1252};            // "Working Temp"
inline constexpr TRegVar rvBasePress{1000, 1253};              // "Base Press"
inline constexpr TRegVar rvBaseTemp{1000, 1254};               // "Base Temp"
inline constexpr TRegVar rvAtmosphericPressUnits{1000, 1255};  // "Atmospheric Press Units"
inline constexpr TRegVar rvWorkingPressUnits{1000, 1256};      // "Working Press Units"
inline constexpr TRegVar rvWorkingTempUnits{1000, 1257};       // "Working Temp Units"
inline constexpr TRegVar rvBasePressUnits{1000, 1258};         // "Base Press Units"
inline constexpr TRegVar rvBaseTempUnits{1000, 1259};          // "Base Temp Units"
inline constexpr TRegVar rvWorkingCompressibility{1000, 1294}; // "Working Compressibility"
inline constexpr TRegVar rvBaseCompressibility{1000, 1295};    // "Base Compressibility"
inline constexpr TRegVar rvMethane{1000, 1260};                // "Methane"
inline constexpr TRegVar rvNitrogen{1000, 1261};               // "Nitrogen"
inline constexpr TRegVar rvCarbonDioxide{1000, 1262};          // "Carbon Dioxide"
inline constexpr TRegVar rvEthane{1000, 1263};                 // "Ethane"
inline constexpr TRegVar rvPropane{1000, 1264};                // "Propane"
inline constexpr TRegVar rvArgon{1000, 1265};                  // "Argon"
inline constexpr TRegVar rvWater{1000, 1266};                  // "Water"
inline constexpr TRegVar rvHydrogenSulfide{1000, 1267};        // "Hydrogen Sulfide"
inline constexpr TRegVar rvHydrogen{1000, 1268};               // "Hydrogen"
inline constexpr TRegVar rvCarbonMonoxide{1000, 1269};         // "Carbon Monoxide"
inline constexpr TRegVar rvHelium{1000, 1270};                 // "Helium"
inline constexpr TRegVar rvOxygen{1000, 1271};                 // "Oxygen"
inline constexpr TRegVar rvIButane{1000, 1272};                // "i-Butane"
inline constexpr TRegVar rvNButane{1000, 1273};                // "n-Butane"
inline constexpr TRegVar rvIPentane{1000, 1274};               // "i-Pentane"
inline constexpr TRegVar rvNPentane{1000, 1275};               // "n-Pentane"
inline constexpr TRegVar rvNHexane{1000, 1276};                // "n-Hexane"
inline constexpr TRegVar rvNHeptane{1000, 1277};               // "n-Heptane"
inline constexpr TRegVar rvNOctane{1000, 1278};                // "n-Octane"
inline constexpr TRegVar rvNNonane{1000, 1292};                // "n-Nonane"
inline constexpr TRegVar rvNDecane{1000, 1293};                // "n-Decane"

// The wellsite page's four 64-character texts of map 1001 (VarIDs 1296 to 1299). Maps 1006 and
// 1005 hold the first two as well, for the logs (rvUserConfig1, rvUserConfig2).
inline constexpr TRegVar rvUserConfigText1{1001, 1296}; // "User Config 1"

// The device's clock: six words from the year (map 99, VarIDs 1024 to 1029) that the middle
// tier reads for the clock offset and sets by their address.
inline constexpr TRegVar rvRealYear{99, 1024}; // "Real Year"

// The main screen's summary reads the K-factor through maps 203 and 204 and the base conditions
// through map 1004: the few registers it shows, without the multipoint table of map 201 or the
// gas composition of map 1000, so that a summary update stays short.
inline constexpr TRegVar rvSummaryFactorType{203, 1037};      // "T1 - Factor Type"
inline constexpr TRegVar rvSummaryFactorUnits{203, 1038};     // "T1 - Factor Units"
inline constexpr TRegVar rvSummaryFactorDecimal{203, 1039};   // "T1 - Factor Decimal"
inline constexpr TRegVar rvSummaryFactor1{204, 1052};         // "T1 - Factor 1"
inline constexpr TRegVar rvSummaryBasePress{1004, 1253};      // "Base Press"
inline constexpr TRegVar rvSummaryBaseTemp{1004, 1254};       // "Base Temp"
inline constexpr TRegVar rvSummaryBasePressUnits{1004, 1258}; // "Base Press Units"
inline constexpr TRegVar rvSummaryBaseTempUnits{1004, 1259};  // "Base Temp Units"

// Live values and the log rings' pointers.
inline constexpr TRegVar rvPO1Pulses{501, 1137};           // "PO1 Pulses"
inline constexpr TRegVar rvAO1OutputCurrent{502, 1138};    // "AO1 Ouput Current (mA)"
inline constexpr TRegVar rvT1GrandTotal{503, 1116};        // "T1 Grand Total"
inline constexpr TRegVar rvT1FlowRate{503, 1117};          // "T1 Instantaneous Flow Rate"
inline constexpr TRegVar rvT1DailyTotal{503, 1118};        // "T1 Daily Total"
inline constexpr TRegVar rvT1PreviousDay{503, 1124};       // "T1 Previous Day"
inline constexpr TRegVar rvInternalTemperature{504, 1131}; // "Internal Temperature (degC)"
inline constexpr TRegVar rvSupplyVoltage{504, 1132};       // "Supply Voltage (V)"
inline constexpr TRegVar rvBatteryVoltage{504, 1133};      // "Battery Voltage (V)"
inline constexpr TRegVar rvLogHourlyHead{700, 1341};       // "LOG_HourlyHead"
inline constexpr TRegVar rvLogHourlyTail{700, 1342};       // "LOG_HourlyTail"
inline constexpr TRegVar rvLogDailyHead{700, 1343};        // "LOG_DailyHead"
inline constexpr TRegVar rvLogDailyTail{700, 1344};        // "LOG_DailyTail"
inline constexpr TRegVar rvLogEventHead{700, 1345};        // "LOG_EventHead"
inline constexpr TRegVar rvLogEventTail{700, 1346};        // "LOG_EventTail"

// The middle tier's own registers, which it finds by VarID: the configuration image's size in
// the EEPROM header and the register that takes the device's commands.
inline constexpr TRegVar rvLogHourlyLogs{800, 1335};    // "LOG_HourlyLogs"
inline constexpr TRegVar rvControlRegister1{600, 1139}; // "Control Register 1"
