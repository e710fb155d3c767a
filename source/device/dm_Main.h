#pragma once
// The register-map catalogue of the "Advanced Access" register editor: the map list and the
// register list read from a register-map data file (one per register table version), the two
// data-type lists, and one changed flag per register row. The tables are plain vectors; a signal
// tells of every load and of every row update.
//
// A data file is INI-like text: section "Register Maps" with "Count" (the file beside the
// program), "CountEmbedded" (the copy taken from the resource bundle) and "Map<N>=name,start,
// addressing type,memory type"; then one section "[<name>]" per map with "AddrType", "Count" and
// one "Reg<N>=address,name,data type,logging" line per register. Reading is lenient where a
// reader can go on (an unreadable map line is skipped, an empty memory type means "RAM", a
// missing AddrType means byte addressing, a missing Count means no registers) and stops with a
// message naming the file and the line where it cannot (a missing section, a count that
// disagrees with the register lines, a register line that cannot be read).
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariant>
#include <array>
#include <memory>
#include <optional>
#include <vector>

struct TMapListRow
{
    int UID = 0;          // unique for the life of the program
    int ListOrder = 0;    // N of the "MapN" key
    QString GroupMapName; // "%2.2d: %s" of ListOrder and MapName
    QString MapName;      // also the name of the map's own section
    int StartAddress = 0;
    QString AddrType;   // "byte" for byte addressing, anything else is word addressing
    QString MemoryType; // "RAM" when the file leaves it empty; "EEPROM" selects the EEPROM path
};

struct TModbusRegisterRow
{
    int RegIndex = 0; // running number over the whole list; index of the changed flag
    QString GroupMapName;
    QString MapName;
    int ListOrder = 0; // position of the register line in its section, from 1
    int Address = 0;   // a byte address in byte-addressed maps
    QString HexAddr;   // "%4.4x h"
    QString VarName;
    int DataType = 0; // 1 to 5, in the type list of the section's addressing type
    QString DataTypeStr;
    int DataSize = 0; // bytes in a byte-addressed map, registers in a word-addressed one
    std::optional<double> DataValue; // integers are held exactly (up to 2^32 - 1)
    QString DataHex;
    QString DataValueText;
    bool Logging = false;
    std::optional<bool> IsDirty;
    std::optional<double> OldValue; // the value as last read from the device
};

struct TDataTypeInfo
{
    QString Name;
    int Size; // bytes (byte-addressed) or registers (word-addressed)
};

// Field widths of the catalogue's text fields; longer texts are cut.
namespace CatalogueWidth {
constexpr int Name = 30;
constexpr int Kind = 10; // AddrType, MemoryType, HexAddr
constexpr int DataTypeStr = 25;
constexpr int DataHex = 16;
constexpr int DataValueText = 4;
} // namespace CatalogueWidth

class TdmMain : public QObject
{
    Q_OBJECT
  public:
    explicit TdmMain(QObject* parent = nullptr);
    ~TdmMain() override;

    // The type lists: number 1 to 5 selects entry number - 1.
    static const std::array<TDataTypeInfo, 5>& ByteAddrTypes();
    static const std::array<TDataTypeInfo, 5>& WordAddrTypes();
    // The entry of a section's addressing type ("byte" exactly: byte list, else the word list);
    // ERangeError for a number outside 1..5.
    static const TDataTypeInfo& DataTypeInfo(const QString& addrType, int dataType);

    int GetNextUID();

    // The data file of a register table version (DatFile0Path or DatFile1Path; empty for any
    // other version); loads both lists from it. EInOutError "Missing register map file: " + path
    // when there is no such file.
    void LoadRegisterMaps(int registerTableVer);

    // Fills the map list from section "Register Maps"; "CountEmbedded" counts the maps when the
    // file of the current register table version is the bundle's copy, else "Count".
    void LoadMapList(const QString& fileName);
    void LoadMapListFromText(const QByteArray& data, bool embedded);
    // Fills the register list from the map sections, map by map in the order of the map list.
    // All or nothing: on an error the register list and the changed flags are left empty.
    void LoadFullRegisterTable(const QString& fileName);
    void LoadFullRegisterTableFromText(const QByteArray& data, const QString& fileName);

    const std::vector<TMapListRow>& MapList() const { return FMapList; }
    const std::vector<TModbusRegisterRow>& ModbusRegisters() const { return FRegisters; }
    // Changes one register row and tells of it (the editor's reads and edits).
    template <class F> void UpdateRegister(int regIndex, F&& change)
    {
        change(FRegisters.at(std::size_t(regIndex)));
        emit RegisterChanged(regIndex);
    }

    void ClearChangedFlags();
    // ERangeError for an index outside 0 .. ChangedFlagCount() - 1.
    bool GetChangedFlag(int regIndex) const;
    void SetChangedFlag(int regIndex, bool value);
    // New flags are False.
    void SetChangedFlagCount(int count);
    int ChangedFlagCount() const { return int(FChangedFlags.size()); }

  signals:
    // The register list was emptied or filled by a load.
    void RegistersReset();
    // One register row changed.
    void RegisterChanged(int regIndex);

  private:
    void checkFlagIndex(int regIndex) const;

    int FUidCounter = 0;
    bool FLoading = false;
    std::vector<TMapListRow> FMapList;
    std::vector<TModbusRegisterRow> FRegisters;
    std::vector<bool> FChangedFlags;
};

// The one catalogue of the program, created by the main block after the start-up steps.
extern TdmMain* dmMain;

// Reading helpers of the data files, shared with the value encodings.
namespace DatFile {
// Decimal integer with optional leading blanks and sign, nothing after; nullopt otherwise.
std::optional<int> StrictInt(const QString& text);
// Trims blanks and control characters at both ends.
QString TrimControl(const QString& text);
// The file's text: UTF-8 when it is valid UTF-8, else the device's character set.
QString DecodeText(const QByteArray& data);
} // namespace DatFile
