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

// The register variables that several pages, the wizard, the summary and the logs read or
// store, each named as its row above names it.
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
