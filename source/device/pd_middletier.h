#pragma once
// The middle tier: the one object through which the views reach the connected device. It keeps
// the register variable table, moves whole map ranges between the table and the device through
// the program's Modbus master, tells what the user changed, and knows the registers and log
// rings that its own operations need. TMiddleTier holds the table and the map-range operations;
// the device class (TMiddle_RVDESK) fills the table and adds the configuration transfers, the
// log downloads and the maintenance operations.
//
// Every call comes from a queued device operation on the GUI thread. A failed transfer leaves
// the table as it was, and its exception goes on with the operation's name appended to its
// message ("...\rRead_MapRange(200)"), keeping its class, so the queue handles it as before.
#include "pd_datastore.h"
#include "pd_logtables.h"
#include "pd_transferprogress.h"
#include "rzintlst_ext.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TpdModbus;

// Registers per request of a segmented map read, and per guarded EEPROM page.
constexpr int MapReadSegmentSize = 120;
constexpr int EEPROMPageSize = 32;
// The device needs this long after each EEPROM page before the next request.
constexpr int EEPROMPresendDelayMs = 100;

class TMiddleTier
{
  public:
    explicit TMiddleTier(int SlaveAddress);
    virtual ~TMiddleTier();
    TMiddleTier(const TMiddleTier&) = delete;
    TMiddleTier& operator=(const TMiddleTier&) = delete;

    // Slot 1, then slot 2: the table of the device's version and the registers it needs.
    void InitializeRegisters();

    // --- The operations the device class provides (empty here) ---
    virtual void CreateLogTables() {}
    virtual void InitializeRegisterMap() {}
    virtual void InitializeRegisterVariables() {}
    virtual void ClearEEPROM() {}
    virtual void DownloadDailyLogs(int /*VolumeUnits*/, int /*VolumeDecimals*/) {}
    virtual void DownloadNewDailyLogs(int /*VolumeUnits*/, int /*VolumeDecimals*/) {}
    virtual void DownloadUserEvents() {}
    virtual void DownloadNewUserEvents() {}
    virtual void DownloadHourlyLogs(int /*VolumeUnits*/, int /*VolumeDecimals*/) {}
    virtual void DownloadNewHourlyLogs(int /*VolumeUnits*/, int /*VolumeDecimals*/) {}
    // True when a configuration went into the device.
    virtual bool LoadConfigFile() { return false; }
    virtual void SelectRegisterMap(int /*Version*/) {}
    virtual void SetDailyLogTail(int /*LastIndex*/) {}
    virtual void SetEventLogTail(int /*LastIndex*/) {}
    virtual void SetHourlyLogTail(int /*LastIndex*/) {}
    virtual void SaveConfigFileAs() {}
    virtual void SetRealTimeDelta() {}
    virtual void WriteUserEvent(int /*ChangeType*/, int /*Address*/, const QDateTime& /*TimeStamp*/,
                                float /*OldValue*/, float /*NewValue*/)
    {
    }
    virtual void WriteUserEventList(const std::vector<TChangeLogRecord>& /*List*/) {}
    // Writes sample hourly and daily logs over the device's own (the test menu).
    virtual void GenerateSampleData() {}

    // --- Map ranges ---
    // Reads the range and decodes it; afterwards data and shadow values are equal. A range
    // without rows does nothing.
    virtual void Read_MapRange(int MapID);
    // Presets the range's values in segments of PresetSegSize registers.
    virtual void Write_MapRange(int MapID);
    // Writes the range through guarded EEPROM pages of 32 registers counted from its start.
    virtual void Write_MapRangeEEPROM(int MapID);
    // Reads the range back and tells whether the device holds what the table held.
    virtual bool Verify_MapRange(int MapID);
    // Appends a record for every logged row whose number the user changed.
    virtual bool CheckUserChanges_MapRange(int MapID, std::vector<TChangeLogRecord>& List);
    // The range's data values become its shadow values.
    virtual void Accept_MapRange(int MapID);
    // Whether any row of the range differs from what was read or accepted.
    virtual bool IsChanged_MapRange(int MapID);

    // Writes the computer's date and time to the six clock registers; DeviceClockOffset := 0.
    // ERangeError before any traffic when the computer's clock is before 2000.
    void SyncToComputerTime();

    // Modbus node of the device; the wizard and the device view set it before queued work.
    int FSlaveAddress;
    TDataStore FDataStore;
    // Bytes of the last block read or written, one entry per byte.
    TRzIntegerListExt FByteList;

    int GetMapRangeStart(int MapID) const { return FDataStore.MapRangeStart(MapID); }
    int GetMapRangeSize(int MapID) const { return FDataStore.MapRangeSize(MapID); }
    // Decodes the bytes into the range's rows (all or nothing).
    void DecodeMapRange(int MapID, const TRzIntegerListExt& ByteList);
    // The range's bytes; the list is replaced only when every value fits its type.
    void EncodeMapRange(int MapID, TRzIntegerListExt& ByteList);

    // Registers and log rings the device class looks up (0 until then).
    int FRealTimeReg = 0;
    int FConfigSizeReg = 0;
    int FHourlyHeadReg = 0, FHourlyTailReg = 0;
    int FDailyHeadReg = 0, FDailyTailReg = 0;
    int FEventHeadReg = 0, FEventTailReg = 0;
    int FHourlyPages = 0, FHourlyRegsPerRecord = 0, FHourlyRegsPerPage = 0, FHourlyRecsPerPage = 0,
        FHourlyStartReg = 0;
    int FDailyPages = 0, FDailyRegsPerRecord = 0, FDailyRegsPerPage = 0, FDailyRecsPerPage = 0,
        FDailyStartReg = 0;
    int FEventPages = 0, FEventRegsPerRecord = 0, FEventRegsPerPage = 0, FEventRecsPerPage = 0,
        FEventStartReg = 0;

    // Start of the current long transfer, for its time estimate.
    QDateTime FStartTime;
    // Working image of a configuration file (at most 1025 bytes).
    QByteArray FConfigBuffer;
    // Folder of the last configuration file loaded.
    QString FLastConfigDir;

    // The log tables that the downloads fill, oldest record first (pd_middle_rv5_logs.cpp).
    TLogTable FHourlyLogs{QStringLiteral("HourlyLogs"), FlowLogFields(true)};
    TLogTable FDailyLogs{QStringLiteral("DailyLogs"), FlowLogFields(true)};
    TLogTable FUserEvents{QStringLiteral("UserEvents"), UserEventFields()};

    // --- Flow total and output tests (pd_middle_rv5_maint.cpp) ---
    // The flow-total reset word, then the half second the device needs.
    void ResetFlowTotal();
    // Test sources 1 (under test) or 0, and the test current and pulse count; each finds its
    // register by VarID (EModbusError when the table lacks it) and makes one typed access.
    void SetAnalogOutSource(bool Enabled);
    void SetPulseOutSource(bool Enabled);
    void SetAnalogOutCurrent(float Value);
    float GetAnalogOutCurrent();
    void SetPulseOutCount(int Count);
    // The single rounded (halves to even); ERangeError for NaN, infinities and values beyond an
    // integer.
    int GetPulseOutCount();

  protected:
    // The program's Modbus master; EModbusError when there is none.
    static TpdModbus& Master();
    // Start and size of a range that has rows, checked to lie in the register space before any
    // traffic (ERangeError); false for a range without rows.
    bool RangeBounds(int MapID, int& start, int& size) const;
    // count registers from start in requests of 120 (EModbusReadVariable when the device does
    // not deliver them all).
    TRzIntegerListExt ReadRegisterBlock(int start, int count);
    // Guarded EEPROM pages of 32 registers counted from start, with the guard word to
    // CommandRegister before each (EModbusWriteVariable when a page is not confirmed).
    void PresetEEPROMPages(int start, int count, const TRzIntegerListExt& bytes,
                           std::uint32_t presendDelay);

  private:
    // The transfer of a range that has rows, FByteList cleared first and, for a write, filled
    // with the range's bytes; a failure goes on with "name(MapID)" appended to its message.
    void RangeTransfer(const char* name, int MapID, bool write,
                       const std::function<void(int start, int size)>& transfer);
};

// --- The middle tier of the connected device ---
// Points at the object while it lives; null before the first connection.
extern TMiddleTier* MiddleTier;
// Takes the new middle tier over (the earlier one must be freed first).
TMiddleTier& InstallMiddleTier(std::unique_ptr<TMiddleTier> tier);
// Frees the middle tier, if any; MiddleTier becomes null.
void FreeMiddleTier();
