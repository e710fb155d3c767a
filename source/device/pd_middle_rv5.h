#pragma once
// The middle tier of the RV-500: it fills the register variable table with the register table
// version of the connected device, finds the registers its own operations need, fixes the
// geometry of the three log rings, and saves the device's EEPROM configuration to a ".rv5" file
// or loads one back into the device.
//
// The configuration transfers refuse a device whose configuration size register does not give
// 1..384 registers before anything moves, refuse a file that does not hold exactly such an image
// behind the header before anything is written, write files through a temporary file, and show
// their progress on the logs module's progress box by the shared status-line rule.
#include "pd_configfile.h"
#include "pd_logtransfer.h"
#include "pd_middletier.h"

class TWaitBoxDialog;

// The file dialogs' filter and default extension.
extern const QString ConfigFileFilter;
extern const QString ConfigFileDefaultExt;

class TMiddle_RVDESK : public TMiddleTier
{
  public:
    // Fills the table for G_RegisterTableVer and looks up the registers.
    explicit TMiddle_RVDESK(int SlaveAddress);

    void InitializeRegisterMap() override;
    // Version 0 for 0, version 1 for any other value; sets the two address globals.
    void SelectRegisterMap(int Version) override;
    void InitializeRegisterMap_Ver0();
    void InitializeRegisterMap_Ver1();
    void InitializeRegisterVariables() override;

    // The device's configuration to a file, replacing an existing one only when the new one is
    // complete. EConfigFileError when the device's configuration size is not valid, EInOutError
    // when the file cannot be written, the Modbus failures of the read: in each case no file is
    // touched and the caller should stop (the wizard's backup before the factory defaults).
    void SaveConfigFile(const QString& FileName, bool ShowProgress);
    // Asks for a file name in the well's folder and saves; a refusal is shown in an error box.
    void SaveConfigFileAs() override;
    // Asks for a file and loads it into the device; true when the file's configuration went in.
    bool LoadConfigFile() override;
    // The load after the file was chosen: checks the device's size and the file before anything
    // is written (an error box, then nothing happens), asks before a firmware mismatch, writes
    // the image page by page, sets the clock and resets the device. True when the image was
    // written; a failed write raises.
    bool LoadConfigFileFrom(const QString& FileName);

    // The progress of a configuration transfer on the progress box.
    void OnConfigTransferProgress(const TTransferProgress& Progress);

    // --- Shared with the maintenance operations ---
    // N of the configuration image, read from the device's size register (EConfigFileError
    // unless 1..384).
    int ReadConfigImageRegisters();
    // "Synchronizing device time", a pause and the clock; then "Resetting Device", the reset word
    // and the pause the device needs to restart (a failing reset is traced and ignored). The
    // lines go to the box when one is given.
    void SyncClockAndReset(TWaitBoxDialog* Box);
    // The reset word, sent without waiting for an answer (the device restarts), then the pause.
    void ResetDevice();

    // Pauses the device needs (ms); tests shorten them.
    struct TPauses
    {
        int BeforeClockSync = 1000;
        int AfterReset = 4000;
        // The least pre-send delay of a configuration page, so that the device finishes each
        // page write before the next request.
        std::uint32_t ConfigPagePresend = 250;
        // The same for the pages of an EEPROM erase and of the sample logs.
        std::uint32_t EEPROMPagePresend = EEPROMPresendDelayMs;
    } Pauses;

    // Registers of a wrapped log download (the log downloads use them).
    int FRegCount = 0;
    int FRegTotal = 0;

    // --- Log downloads, marking as read, user events (pd_middle_rv5_logs.cpp) ---
    // VolumeUnits: the volume-unit index (0 "units", 1 "gal", 2 "bbl", 3 "m³", 4 "cf", 5 "L");
    // VolumeDecimals: 0 to 37, checked before anything is read (ERangeError). A log whose
    // pointers lie outside its ring is refused before its records are read; a failed, cancelled
    // or short transfer leaves the table as it was. Pointers outside the ring
    // are shown in an error box and end the operation quietly (ESpecialAbort).
    void DownloadDailyLogs(int VolumeUnits, int VolumeDecimals) override;
    void DownloadNewDailyLogs(int VolumeUnits, int VolumeDecimals) override;
    void DownloadHourlyLogs(int VolumeUnits, int VolumeDecimals) override;
    void DownloadNewHourlyLogs(int VolumeUnits, int VolumeDecimals) override;
    void DownloadUserEvents() override;
    void DownloadNewUserEvents() override;
    // Marks every record up to slot LastIndex (RECORD_NO - 1) as read; a LastIndex outside the
    // ring writes nothing (ERangeError).
    void SetDailyLogTail(int LastIndex) override;
    void SetEventLogTail(int LastIndex) override;
    void SetHourlyLogTail(int LastIndex) override;
    // Appends events at the event ring's head: the pointers first, then the records. Pointers
    // outside the ring (told as for the downloads), or a change type or address beyond 16 bits
    // (ERangeError), write nothing.
    void WriteUserEvent(int ChangeType, int Address, const QDateTime& TimeStamp, float OldValue,
                        float NewValue) override;
    void WriteUserEventList(const std::vector<TChangeLogRecord>& List) override;
    // The transfers of this device's logs, on the log module's boxes.
    TLogTransfer LogTransfer();
    // The three rings with their pointer registers.
    TLogRingRegisters HourlyRingRegisters() const;
    TLogRingRegisters DailyRingRegisters() const;
    TLogRingRegisters EventRingRegisters() const;

    // --- Maintenance (pd_middle_rv5_maint.cpp) ---
    // Erases the EEPROM page by page from the last, never the device-programming block; a
    // cancel stops after the page in flight. Then the clock and a reset.
    void ClearEEPROM() override;
    // DeviceClockOffset from the device's clock (map 99) and the computer's.
    void SetRealTimeDelta() override;
    // Asks first; then sample daily and hourly logs, their pointers, the clock and a reset.
    void GenerateSampleData() override;

  private:
    // The pointers, then the records, each behind the guard word; with the progress box when
    // asked.
    void writeUserEvents(const std::vector<TUserEventRecord>& Records, bool ShowProgress);
    void fillRegisterMap(const TRegisterMapVersion& map, const char* traceName);
};

// Frees the earlier middle tier, then creates and installs the one of the connected device.
TMiddle_RVDESK& CreateMiddleTier_RVDESK(int SlaveAddress);
