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

// The linear K-factor as the wizard writes it, with the whole of map 201.
inline constexpr TRegVar rvT1FactorType{201, 1037};    // "T1 - Factor Type"
inline constexpr TRegVar rvT1FactorUnits{201, 1038};   // "T1 - Factor Units"
inline constexpr TRegVar rvT1FactorDecimal{201, 1039}; // "T1 - Factor Decimal"
inline constexpr TRegVar rvT1Factor1{201, 1052};       // "T1 - Factor 1"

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
