/*
 * Builds the RV-500's two register tables at compile time and hands them out by version. The
 * version-0 rows are written out once. Version 1 is derived by adding each row's map offset from
 * the range table, so both versions keep the same rows in the same order and a row edited in
 * version 0 changes in version 1 as well. Each version also carries the addresses of the
 * slave-address and command registers, found in its own rows, and SetRegisterMapGlobals copies
 * these into the shared globals. The range table both supplies the offsets and is the list that
 * RegisterMapRanges and FindRegisterMapRange expose.
 */
#include "pd_middle_rv5_regmaps.h"

#include "header.h"

#include <array>

namespace {

// One shared offset keeps these maps in the same relative layout in version 1. For example,
// "Product Code" at 10001 becomes 1000, and "Pulse Out 1 - Source" at 13001 becomes 4000.
constexpr int V0Ram = -9001; // maps 100-102, 300-301 and 500-504

// The MapIDs here are distinct, so each lookup by MapID can match only one entry. Every EEPROM map
// has offset 0, so those addresses (32768 upward) are the same in both versions. The array's size
// comes from RegisterMapRangeCount, which the header gives as 29, and 29 entries are listed.
constexpr TRegisterMapRange Ranges[RegisterMapRangeCount] = {
    {100, TMapMemory::RAM, V0Ram, "100 Identity and System"},
    {101, TMapMemory::RAM, V0Ram, "101 Power Mode and Port 0"},
    {102, TMapMemory::RAM, V0Ram, "102 Contract Hour"},
    {99, TMapMemory::RAM, -9801, "99 Real-Time Clock"},
    {200, TMapMemory::RAM, -10001, "200 Turbine Input"},
    {201, TMapMemory::RAM, -10001, "201 K-Factor"},
    {202, TMapMemory::RAM, -10001, "202 Low-Flow Cut-Off"},
    {203, TMapMemory::RAM, -10001, "203 K-Factor Type"},
    {204, TMapMemory::RAM, -10001, "204 Linear K-Factor"},
    {300, TMapMemory::RAM, V0Ram, "300 Pulse Output"},
    {301, TMapMemory::RAM, V0Ram, "301 Analog Output"},
    {500, TMapMemory::RAM, V0Ram, "500 Live Values"},
    {501, TMapMemory::RAM, V0Ram, "501 Pulse Output Test"},
    {502, TMapMemory::RAM, V0Ram, "502 Analog Output Test"},
    {503, TMapMemory::RAM, V0Ram, "503 Totals and Run Times"},
    {504, TMapMemory::RAM, V0Ram, "504 Temperature and Voltages"},
    {600, TMapMemory::RAM, -19931, "600 Control Registers"},
    {700, TMapMemory::RAM, -10010, "700 Log Ring Pointers"},
    {800, TMapMemory::EEPROM, 0, "800 EEPROM Header"},
    {801, TMapMemory::EEPROM, 0, "801 Ring Pointer Copies"},
    {802, TMapMemory::EEPROM, 0, "802 Dates and Calibrations"},
    {1000, TMapMemory::EEPROM, 0, "1000 Gas Correction"},
    {1001, TMapMemory::EEPROM, 0, "1001 User Configuration Texts"},
    {1002, TMapMemory::EEPROM, 0, "1002 K-Factor Backup"},
    {1003, TMapMemory::EEPROM, 0, "1003 K-Factor Backup Date"},
    {1004, TMapMemory::EEPROM, 0, "1004 Gas Conditions"},
    {1005, TMapMemory::EEPROM, 0, "1005 User Configuration 2"},
    {1006, TMapMemory::EEPROM, 0, "1006 User Configuration 1"},
    {1007, TMapMemory::EEPROM, 0, "1007 Well Name"},
};

// Passed as the last argument of Word or Float, so a row reads as logged rather than as a bare
// true.
constexpr bool Logged = true;

// A one-register unsigned value. It is not logged unless the caller passes Logged.
constexpr TRegisterMapRow Word(int var, int map, int addr, std::string_view name, bool log = false)
{
    return {var, map, addr, name, rdtWord, 1, log};
}
// An IEEE single over two registers, so the next row of the same map starts two addresses later
// (12012, 12014, ...).
constexpr TRegisterMapRow Float(int var, int map, int addr, std::string_view name, bool log = false)
{
    return {var, map, addr, name, rdtSingle, 2, log};
}
// A 32-bit value over two registers. Its logging flag is always false, and no parameter can change
// that.
constexpr TRegisterMapRow Long(int var, int map, int addr, std::string_view name)
{
    return {var, map, addr, name, rdtLong, 2, false};
}
// The caller gives the length in registers, and each register holds two characters. The user
// configuration texts use 32 registers (64 characters), and the well name uses 10 (20 characters).
constexpr TRegisterMapRow Text(int var, int map, int addr, std::string_view name, int registers)
{
    return {var, map, addr, name, rdtText, registers, false};
}

// Version 0, in append order; subset maps repeat the rows of their parent map unchanged.
constexpr std::array<TRegisterMapRow, RegisterMapRowCount> RowsVer0 = {{
    // Map 100
    Word(1000, 100, 10001, "Product Code"),
    Word(1001, 100, 10002, "Register Table Version"),
    Word(1002, 100, 10003, "Firmware Version"),
    Word(1003, 100, 10004, "Manufacture Date"),
    Word(1004, 100, 10005, "Sales Date"),
    Word(1005, 100, 10006, "Serial Number High"),
    Word(1006, 100, 10007, "Serial Number Low"),
    Word(1007, 100, 10008, "Power Mode"),
    Word(1008, 100, 10009, "Internal System Sample Period"),
    Word(1009, 100, 10010, "Port0 - Slave Address"),
    Word(1010, 100, 10011, "Port0 - Baud Rate"),
    Word(1011, 100, 10012, "Port0 - Bus Delay"),
    Word(1012, 100, 10013, "Port0 - Bus Timeout"),
    Word(1019, 100, 10014, "Contract Hour"),
    Word(1020, 100, 10015, "Keypad Lock Code"),
    Word(1021, 100, 10016, "Keypad Lock Enable"),
    Word(1022, 100, 10017, "LCD Contrast Setting"),
    // Map 101
    Word(1007, 101, 10008, "Power Mode"),
    Word(1008, 101, 10009, "Internal System Sample Period"),
    Word(1009, 101, 10010, "Port0 - Slave Address"),
    Word(1010, 101, 10011, "Port0 - Baud Rate"),
    Word(1011, 101, 10012, "Port0 - Bus Delay"),
    Word(1012, 101, 10013, "Port0 - Bus Timeout"),
    // Map 102
    Word(1019, 102, 10014, "Contract Hour"),
    // Map 99
    Word(1024, 99, 11001, "Real Year"),
    Word(1025, 99, 11002, "Real Month"),
    Word(1026, 99, 11003, "Real Day"),
    Word(1027, 99, 11004, "Real Hour"),
    Word(1028, 99, 11005, "Real Minute"),
    Word(1029, 99, 11006, "Real Second"),
    // Map 200
    Word(1030, 200, 12001, "T1 - Volume Units"),
    Word(1031, 200, 12002, "T1 - Volume Decimal"),
    Word(1032, 200, 12003, "T1 - Rate Volume Units"),
    Word(1033, 200, 12004, "T1 - Rate Time Base"),
    Word(1034, 200, 12005, "T1 - Rate Decimal"),
    Word(1035, 200, 12006, "T1 - Sample Period", Logged),
    Word(1036, 200, 12007, "T1 - Amplifier Setting", Logged),
    Word(1109, 200, 12008, "T1 - Low Freq. Cutoff", Logged),
    // Map 201
    Word(1037, 201, 12009, "T1 - Factor Type", Logged),
    Word(1038, 201, 12010, "T1 - Factor Units", Logged),
    Word(1039, 201, 12011, "T1 - Factor Decimal"),
    Float(1040, 201, 12012, "T1 - Frequency 1", Logged),
    Float(1041, 201, 12014, "T1 - Frequency 2", Logged),
    Float(1042, 201, 12016, "T1 - Frequency 3", Logged),
    Float(1043, 201, 12018, "T1 - Frequency 4", Logged),
    Float(1044, 201, 12020, "T1 - Frequency 5", Logged),
    Float(1045, 201, 12022, "T1 - Frequency 6", Logged),
    Float(1046, 201, 12024, "T1 - Frequency 7", Logged),
    Float(1047, 201, 12026, "T1 - Frequency 8", Logged),
    Float(1048, 201, 12028, "T1 - Frequency 9", Logged),
    Float(1049, 201, 12030, "T1 - Frequency 10", Logged),
    Float(1050, 201, 12032, "T1 - Frequency 11", Logged),
    Float(1051, 201, 12034, "T1 - Frequency 12", Logged),
    Float(1052, 201, 12036, "T1 - Factor 1"),
    Float(1053, 201, 12038, "T1 - Factor 2", Logged),
    Float(1054, 201, 12040, "T1 - Factor 3", Logged),
    Float(1055, 201, 12042, "T1 - Factor 4", Logged),
    Float(1056, 201, 12044, "T1 - Factor 5", Logged),
    Float(1057, 201, 12046, "T1 - Factor 6", Logged),
    Float(1058, 201, 12048, "T1 - Factor 7", Logged),
    Float(1059, 201, 12050, "T1 - Factor 8", Logged),
    Float(1060, 201, 12052, "T1 - Factor 9", Logged),
    Float(1061, 201, 12054, "T1 - Factor 10", Logged),
    Float(1062, 201, 12056, "T1 - Factor 11", Logged),
    Float(1063, 201, 12058, "T1 - Factor 12", Logged),
    Float(1064, 201, 12060, "T1 - Correction Factor", Logged),
    // Map 202
    Float(1110, 202, 12062, "T1 - Low Flow Cutoff", Logged),
    // Map 203
    Word(1037, 203, 12009, "T1 - Factor Type", Logged),
    Word(1038, 203, 12010, "T1 - Factor Units", Logged),
    Word(1039, 203, 12011, "T1 - Factor Decimal"),
    // Map 204
    Float(1052, 204, 12036, "T1 - Factor 1"),
    // Map 300
    Word(1065, 300, 13001, "Pulse Out 1 - Source"),
    Word(1066, 300, 13002, "Pulse Out 1 - Duration"),
    Word(1067, 300, 13003, "Pulse Out 1 - Decimal Location"),
    Float(1068, 300, 13004, "Pulse Out 1 - Scale Factor"),
    // Map 301
    Word(1073, 301, 13006, "Analog Out 1 - Source"),
    Word(1074, 301, 13007, "Analog Out1 - Decimal Location"),
    Float(1075, 301, 13008, "Analog Out 1 - Low Value"),
    Float(1076, 301, 13010, "Analog Out 1 - High Value"),
    // Map 500
    Float(1111, 500, 17001, "Hourly Record Pointer"),
    Float(1112, 500, 17003, "Daily Record Pointer"),
    Float(1113, 500, 17005, "User Event Counter"),
    Float(1114, 500, 17007, "Real Date"),
    Float(1115, 500, 17009, "Real Time"),
    Float(1116, 500, 17011, "T1 Grand Total"),
    Float(1117, 500, 17013, "T1 Instantaneous Flow Rate"),
    Float(1118, 500, 17015, "T1 Daily Total"),
    Float(1119, 500, 17017, "T1 Daily Run Time"),
    Float(1120, 500, 17019, "T1 Hourly Total"),
    Float(1121, 500, 17021, "T1 Hourly Run Time"),
    Float(1122, 500, 17023, "T1 Polling Total"),
    Float(1123, 500, 17025, "T1 Polling Run Time"),
    Float(1124, 500, 17027, "T1 Previous Day"),
    Float(1125, 500, 17029, "T1 Previous Day Run Time"),
    Float(1126, 500, 17031, "T1 Previous Hour"),
    Float(1127, 500, 17033, "T1 Previous Hour Run Time"),
    Float(1128, 500, 17035, "T1 Previous Polling Total"),
    Float(1129, 500, 17037, "T1 Previous Polling Run Time"),
    Float(1130, 500, 17039, "T1 Polling Index"),
    Float(1131, 500, 17041, "Internal Temperature (degC)"),
    Float(1132, 500, 17043, "Supply Voltage (V)"),
    Float(1133, 500, 17045, "Battery Voltage (V)"),
    Float(1134, 500, 17047, "T1 Grand Total (GAL)"),
    Float(1135, 500, 17049, "T1 Inst. Flow Rate (GAL/sec)"),
    Float(1136, 500, 17051, "T1 Daily Total (GAL)"),
    Float(1280, 500, 17053, "T1 Daily Run Time (GAL)"),
    Float(1281, 500, 17055, "T1 Hourly Total (GAL)"),
    Float(1282, 500, 17057, "T1 Hourly Run Time (GAL)"),
    Float(1283, 500, 17059, "T1 Polling Total (GAL)"),
    Float(1284, 500, 17061, "T1 Polling Run Time (GAL)"),
    Float(1285, 500, 17063, "T1 Previous Day Total (GAL)"),
    Float(1286, 500, 17065, "T1 Previous Day Run Time (GAL)"),
    Float(1287, 500, 17067, "T1 Previous Hour Total (GAL)"),
    Float(1288, 500, 17069, "T1 Previous Hour Run Time(GAL)"),
    Float(1289, 500, 17071, "T1 Prev. Polling Total (GAL)"),
    Float(1290, 500, 17073, "T1 Prev. Polling Run Time(GAL)"),
    Float(1291, 500, 17075, "T1 Polling Index (GAL)"),
    // Map 501
    Float(1137, 501, 17077, "PO1 Pulses"),
    // Map 502
    Float(1138, 502, 17079, "AO1 Ouput Current (mA)"),
    // Map 503
    Float(1116, 503, 17011, "T1 Grand Total"),
    Float(1117, 503, 17013, "T1 Instantaneous Flow Rate"),
    Float(1118, 503, 17015, "T1 Daily Total"),
    Float(1119, 503, 17017, "T1 Daily Run Time"),
    Float(1120, 503, 17019, "T1 Hourly Total"),
    Float(1121, 503, 17021, "T1 Hourly Run Time"),
    Float(1122, 503, 17023, "T1 Polling Total"),
    Float(1123, 503, 17025, "T1 Polling Run Time"),
    Float(1124, 503, 17027, "T1 Previous Day"),
    // Map 504
    Float(1131, 504, 17041, "Internal Temperature (degC)"),
    Float(1132, 504, 17043, "Supply Voltage (V)"),
    Float(1133, 504, 17045, "Battery Voltage (V)"),
    // Map 600
    Word(1139, 600, 20001, "Control Register 1"),
    Word(1140, 600, 20002, "Control Register 2"),
    // Map 700
    Word(1341, 700, 20010, "LOG_HourlyHead"),
    Word(1342, 700, 20011, "LOG_HourlyTail"),
    Word(1343, 700, 20012, "LOG_DailyHead"),
    Word(1344, 700, 20013, "LOG_DailyTail"),
    Word(1345, 700, 20014, "LOG_EventHead"),
    Word(1346, 700, 20015, "LOG_EventTail"),
    // Map 800
    Word(1142, 800, 32768, "LOG_HourlyHead"),
    Word(1143, 800, 32769, "LOG_HourlyTail"),
    Word(1144, 800, 32770, "LOG_DailyHead"),
    Word(1145, 800, 32771, "LOG_DailyTail"),
    Word(1146, 800, 32772, "LOG_EventHead"),
    Word(1147, 800, 32773, "LOG_EventTail"),
    Float(1148, 800, 32774, "LOG_T1_GrandMantissa"),
    Long(1339, 800, 32776, "LOG_T1_GrandInteger"),
    Word(1149, 800, 32778, "LOG_ZeltyConfig"),
    Word(1335, 800, 32779, "LOG_HourlyLogs"),
    Word(1336, 800, 32780, "LOG_DailyLogs"),
    Word(1337, 800, 32781, "LOG_EventLog"),
    Word(1150, 800, 32782, "LOG_LastByte"),
    Word(1151, 800, 32783, "LOG_ProductCode"),
    Word(1152, 800, 32784, "LOG_RegisterTableNumber"),
    Word(1338, 800, 32785, "LOG_FirmwareVersion"),
    Word(1153, 800, 32786, "LOG_ManufactureDate"),
    Word(1300, 800, 32787, "LOG_SalesDate"),
    Word(1301, 800, 32788, "LOG_SerialNumber1"),
    Word(1302, 800, 32789, "LOG_SerialNumber2"),
    Word(1303, 800, 32790, "LOG_ExtClockCalibration"),
    Float(1340, 800, 32791, "LOG_TemperatureCalibration"),
    // Map 801
    Word(1142, 801, 32768, "LOG_HourlyHead"),
    Word(1143, 801, 32769, "LOG_HourlyTail"),
    Word(1144, 801, 32770, "LOG_DailyHead"),
    Word(1145, 801, 32771, "LOG_DailyTail"),
    Word(1146, 801, 32772, "LOG_EventHead"),
    Word(1147, 801, 32773, "LOG_EventTail"),
    // Map 802
    Word(1153, 802, 32786, "LOG_ManufactureDate"),
    Word(1300, 802, 32787, "LOG_SalesDate"),
    Word(1301, 802, 32788, "LOG_SerialNumber1"),
    Word(1302, 802, 32789, "LOG_SerialNumber2"),
    Word(1303, 802, 32790, "LOG_ExtClockCalibration"),
    Float(1340, 802, 32791, "LOG_TemperatureCalibration"),
    Word(1406, 802, 32793, "LOG_IntClockCalibration"),
    // Map 1000
    Float(1250, 1000, 33056, "Atmospheric Press"),
    Float(1251, 1000, 33058, "Working Press"),
    Float(1252, 1000, 33060, "Working Temp"),
    Float(1253, 1000, 33062, "Base Press"),
    Float(1254, 1000, 33064, "Base Temp"),
    Word(1255, 1000, 33066, "Atmospheric Press Units"),
    Word(1256, 1000, 33067, "Working Press Units"),
    Word(1257, 1000, 33068, "Working Temp Units"),
    Word(1258, 1000, 33069, "Base Press Units"),
    Word(1259, 1000, 33070, "Base Temp Units"),
    Float(1260, 1000, 33071, "Methane"),
    Float(1261, 1000, 33073, "Nitrogen"),
    Float(1262, 1000, 33075, "Carbon Dioxide"),
    Float(1263, 1000, 33077, "Ethane"),
    Float(1264, 1000, 33079, "Propane"),
    Float(1265, 1000, 33081, "Argon"),
    Float(1266, 1000, 33083, "Water"),
    Float(1267, 1000, 33085, "Hydrogen Sulfide"),
    Word(1304, 1000, 33087, "Dummy Variable"),
    Float(1268, 1000, 33088, "Hydrogen"),
    Float(1269, 1000, 33090, "Carbon Monoxide"),
    Float(1270, 1000, 33092, "Helium"),
    Float(1271, 1000, 33094, "Oxygen"),
    Float(1272, 1000, 33096, "i-Butane"),
    Float(1273, 1000, 33098, "n-Butane"),
    Float(1274, 1000, 33100, "i-Pentane"),
    Float(1275, 1000, 33102, "n-Pentane"),
    Float(1276, 1000, 33104, "n-Hexane"),
    Float(1277, 1000, 33106, "n-Heptane"),
    Float(1278, 1000, 33108, "n-Octane"),
    Float(1292, 1000, 33110, "n-Nonane"),
    Float(1293, 1000, 33112, "n-Decane"),
    Float(1294, 1000, 33114, "Working Compressibility"),
    Float(1295, 1000, 33116, "Base Compressibility"),
    // Map 1001
    Text(1296, 1001, 32928, "User Config 1", 32),
    Text(1297, 1001, 32960, "User Config 2", 32),
    Text(1298, 1001, 32992, "User Config 3", 32),
    Text(1299, 1001, 33024, "User Config 4", 32),
    // Map 1002
    Word(1305, 1002, 33120, "T1 - Factor Type"),
    Word(1306, 1002, 33121, "T1 - Factor Units"),
    Word(1307, 1002, 33122, "T1 - Factor Decimal"),
    Float(1308, 1002, 33123, "T1 - Frequency 1"),
    Float(1309, 1002, 33125, "T1 - Frequency 2"),
    Float(1310, 1002, 33127, "T1 - Frequency 3"),
    Float(1311, 1002, 33129, "T1 - Frequency 4"),
    Float(1312, 1002, 33131, "T1 - Frequency 5"),
    Float(1313, 1002, 33133, "T1 - Frequency 6"),
    Float(1314, 1002, 33135, "T1 - Frequency 7"),
    Float(1315, 1002, 33137, "T1 - Frequency 8"),
    Float(1316, 1002, 33139, "T1 - Frequency 9"),
    Float(1317, 1002, 33141, "T1 - Frequency 10"),
    Float(1318, 1002, 33143, "T1 - Frequency 11"),
    Float(1319, 1002, 33145, "T1 - Frequency 12"),
    Float(1320, 1002, 33147, "T1 - Factor 1"),
    Float(1321, 1002, 33149, "T1 - Factor 2"),
    Word(1332, 1002, 33151, "Dummy Variable 2"),
    Float(1322, 1002, 33152, "T1 - Factor 3"),
    Float(1323, 1002, 33154, "T1 - Factor 4"),
    Float(1324, 1002, 33156, "T1 - Factor 5"),
    Float(1325, 1002, 33158, "T1 - Factor 6"),
    Float(1326, 1002, 33160, "T1 - Factor 7"),
    Float(1327, 1002, 33162, "T1 - Factor 8"),
    Float(1328, 1002, 33164, "T1 - Factor 9"),
    Float(1329, 1002, 33166, "T1 - Factor 10"),
    Float(1330, 1002, 33168, "T1 - Factor 11"),
    Float(1331, 1002, 33170, "T1 - Factor 12"),
    // Map 1003
    Float(1333, 1003, 33172, "Last K-Factor Backup Date"),
    Float(1334, 1003, 33174, "Last K-Factor Backup Time"),
    // Map 1004
    Float(1250, 1004, 33056, "Atmospheric Press"),
    Float(1251, 1004, 33058, "Working Press"),
    Float(1252, 1004, 33060, "Working Temp"),
    Float(1253, 1004, 33062, "Base Press"),
    Float(1254, 1004, 33064, "Base Temp"),
    Word(1255, 1004, 33066, "Atmospheric Press Units"),
    Word(1256, 1004, 33067, "Working Press Units"),
    Word(1257, 1004, 33068, "Working Temp Units"),
    Word(1258, 1004, 33069, "Base Press Units"),
    Word(1259, 1004, 33070, "Base Temp Units"),
    // Map 1005
    Text(1297, 1005, 32960, "User Config 2", 32),
    // Map 1006
    Text(1296, 1006, 32928, "User Config 1", 32),
    // Map 1007
    Text(1347, 1007, 32938, "Wellname", 10),
}};

// Searches Ranges linearly for the row's map. Every MapID used in the rows must have an entry in
// Ranges, or the throw below ends constant evaluation.
constexpr int Ver1Offset(int mapId)
{
    for (const TRegisterMapRange& r : Ranges)
        if (r.MapID == mapId)
            return r.Ver1Offset;
    throw "map without a range"; // not a constant expression: stops the build
}

// Copies the version-0 table and shifts every address by its map's offset. VarID, MapID, name,
// type, size, logging flag and order stay as they are. For example, "Control Register 1" moves
// from 20001 to 20001 - 19931 = 70, and "Real Year" moves from 11001 to 1200.
constexpr std::array<TRegisterMapRow, RegisterMapRowCount> MakeVer1()
{
    // Works on a copy, so RowsVer0 stays the version-0 table that Ver0 points at.
    auto rows = RowsVer0;
    // All rows of one map get the same offset, so each map's rows stay contiguous and keep their
    // order by address in version 1.
    for (TRegisterMapRow& row : rows)
        row.Address += Ver1Offset(row.MapID);
    return rows;
}

// Because this is constexpr, the whole derivation runs during the build. It also checks the row
// count. If RegisterMapRowCount were larger than the rows listed, the extra rows would be
// value-initialized with MapID 0, which has no range, so the build stops. More rows than the count
// is already an initializer error.
constexpr std::array<TRegisterMapRow, RegisterMapRowCount> RowsVer1 = MakeVer1();

// Returns the address of the first row with the VarID. Some VarIDs appear in several maps (1009 in
// maps 100 and 101), but those maps share one offset and the same register, so every copy gives
// the same address.
constexpr int AddressOf(const std::array<TRegisterMapRow, RegisterMapRowCount>& rows, int varId)
{
    for (const TRegisterMapRow& row : rows)
        if (row.VarID == varId)
            return row.Address;
    throw "no such variable";
}

// Version 0 gives 10010 for the slave address and 20001 for the command register. Rows points at
// RowsVer0, which has static storage, so the span never outlives its data.
const TRegisterMapVersion Ver0{0, AddressOf(RowsVer0, rvSlaveAddress.VarID),
                               AddressOf(RowsVer0, rvControlRegister1.VarID), RowsVer0};
// Version 1 gives 10010 - 9001 = 1009 for the slave address and 70 for the command register.
const TRegisterMapVersion Ver1{1, AddressOf(RowsVer1, rvSlaveAddress.VarID),
                               AddressOf(RowsVer1, rvControlRegister1.VarID), RowsVer1};

} // namespace

// Returns a reference to a namespace-scope object, so it stays valid for the whole program, and
// every call returns the same object.
const TRegisterMapVersion& RegisterMap_Ver0()
{
    return Ver0;
}

// Like RegisterMap_Ver0, this returns the one static version-1 object.
const TRegisterMapVersion& RegisterMap_Ver1()
{
    return Ver1;
}

// Table numbers are not otherwise validated. For example, a value of 2 or -1 returns version 1's
// rows and addresses.
const TRegisterMapVersion& RegisterMapForVersion(int registerTableVer)
{
    // Only the table is selected here. The address globals keep their old values until
    // SetRegisterMapGlobals is called with the result.
    return registerTableVer == 0 ? Ver0 : Ver1;
}

// The span covers the whole array, in the same order as the range entries above.
std::span<const TRegisterMapRange> RegisterMapRanges()
{
    return Ranges;
}

// Linear search. Because the MapIDs are distinct, the pointer returned is the only entry for that
// map. The pointer refers to the static array, so callers may keep it.
const TRegisterMapRange* FindRegisterMapRange(int mapId)
{
    for (const TRegisterMapRange& r : Ranges)
        if (r.MapID == mapId)
            return &r;
    return nullptr;
}

// Overwrites both globals together, so they always come from one version. Any code that reads them
// before this call sees whatever they held before.
void SetRegisterMapGlobals(const TRegisterMapVersion& map)
{
    // For version 1 this sets 1009, and for version 0 it sets 10010.
    SlaveAddressRegister = map.SlaveAddressRegister;
    CommandRegister = map.CommandRegister;
}
