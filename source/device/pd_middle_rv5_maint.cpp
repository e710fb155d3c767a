#include "pd_middle_rv5_maint.h"

#include "Format.h"
#include "Trace.h"
#include "WaitBoxes.h"
#include "dm_Logs.h"
#include "header.h"
#include "pd_dailylog.h"
#include "pd_devicemaint.h"
#include "pd_middle_rv5.h"
#include "pd_middle_rv5_logs.h"
#include "pd_middle_rv5_regmaps.h"
#include "pd_modbus.h"
#include "pd_modbusutils.h"
#include "pd_suimsg.h"
#include "pd_utils.h"

#include <random>

const QString ClearEEPROMCancelledMessage = QStringLiteral(
    "The operation was cancelled and the EEPROM has only been partially cleared.\rThe device "
    "configuration and archives are currently in an undefined state.\rPlease ensure that you "
    "clear the EEPROM fully before using the device.");
const QString ClearEEPROMDoneMessage = QStringLiteral(
    "EEPROM successfully cleared. Device time has been synchronized to computer time. Slave "
    "address and baud rate have been reset to default values.\r\rThe program will now return to "
    "the Welcome screen. You may need to re-initialize the RV-500 by disconnecting and "
    "re-connecting the power if the device does not communicate on Express Connect.");
const QString SampleDataQuestion = QStringLiteral(
    "Sample data replaces the hourly and daily logs in the device, and the device is reset "
    "afterwards. The logs in the device will be lost.\r\rGenerate sample data now?");
const QString SampleDataDoneMessage = QStringLiteral(
    "Sample flow data generated. Device time has been synchronized to computer time.");
const QString SampleDataFailedMessage =
    QStringLiteral("The operation did not complete successfully.");

namespace {
TRzIntegerListExt erasedBlock(int registers)
{
    TRzIntegerListExt block;
    for (int i = 0; i < 2 * registers; ++i)
        block.Add(0xFF);
    return block;
}

// The clock set to 1 January 2001, 01:01:01 while the logs are rewritten, so that the device
// logs nothing of its own into them meanwhile.
void setClockToOnes(TpdModbus& master, int node, int realTimeReg)
{
    Trace::Send(QStringLiteral("> Set time to 01/01/01/ 01:01:01"));
    const std::uint16_t ones[6] = {1, 1, 1, 1, 1, 1};
    master.WriteWordValues(node, realTimeReg, ones, 1, true);
}
} // namespace

void TMiddle_RVDESK::ClearEEPROM()
{
    TRACE_METHOD("TMiddle_RVDESK.ClearEEPROM");
    DiskLog(QStringLiteral("Clear EEPROM"));
    TpdModbus& master = Master();
    TWaitBox3Dialog& box = *LogsModule().dlgWaitCancel;
    bool cancelled = false;
    {
        box.ShowWait(QStringLiteral("Clear EEPROM"), QStringLiteral("Working"), QString(), 0);
        THideOnExit hidden(&box);
        const QDateTime start = QDateTime::currentDateTime();
        const std::uint32_t presend =
            std::max<std::uint32_t>(master.PresendDelay(), Pauses.EEPROMPagePresend);
        const TRzIntegerListExt page = erasedBlock(EEPROMPageRegisters);
        setClockToOnes(master, FSlaveAddress, FRealTimeReg);
        int done = 0;
        for (const TRegisterRun& run : ClearEEPROMPageRuns()) {
            PresetEEPROMPages(run.Start, run.Count, page, presend);
            ++done;
            ShowTransferProgress(box, {run.Count, done, EEPROMPages - 1}, start);
            if (box.Cancelled) {
                cancelled = true;
                break;
            }
        }
        if (!cancelled) {
            Trace::Send(
                QStringLiteral("Clearing final page and skipping Device Programming block"));
            Trace::Send(
                Format(QStringLiteral("CI_DEVICEPROGBLOCKSTART: %d"), DeviceProgBlockStart));
            Trace::Send(Format(QStringLiteral("CI_DEVICEPROGBLOCKEND: %d"), DeviceProgBlockEnd));
            for (const TRegisterRun& run : ClearEEPROMFinalRuns())
                PresetEEPROMPages(run.Start, run.Count, erasedBlock(run.Count), presend);
            SyncClockAndReset(&box);
        }
    }
    MsgInformation(cancelled ? ClearEEPROMCancelledMessage : ClearEEPROMDoneMessage);
}

void TMiddle_RVDESK::SetRealTimeDelta()
{
    TRACE_METHOD("TMiddle_RVDESK.SetRealTimeDelta");
    Read_MapRange(rvRealYear.MapID);
    const QDateTime computer = QDateTime::currentDateTime();
    TClockWords words{};
    bool valid = true;
    for (int i = 0; i < 6; ++i) {
        const auto value = FDataStore.LookupValue(rvRealYear.MapID, rvRealYear.VarID + i);
        const auto word = value ? RoundCode(*value) : std::nullopt;
        valid = valid && word && *word >= 0 && *word <= 0xFFFF;
        words[size_t(i)] = valid ? std::uint16_t(*word) : 0;
    }
    Trace::Send(Format(QStringLiteral("Device Time: %2.2d %2.2d %2.2d, %2.2d %2.2d %2.2d"),
                       words[0], words[1], words[2], words[3], words[4], words[5]));
    DeviceClockOffset = ClockOffsetDays(valid ? ClockWordsToTime(words) : std::nullopt, computer);
}

void TMiddle_RVDESK::GenerateSampleData()
{
    TRACE_METHOD("TMiddle_RVDESK.GenerateSampleData");
    if (!MsgConfirm(SampleDataQuestion))
        return;
    TpdModbus& master = Master();
    TWaitBoxDialog& box = *LogsModule().dlgWaitProgress;
    try {
        box.ShowWait(QStringLiteral("Generate Sample Data"), QStringLiteral("Working"), QString(),
                     0);
        THideOnExit hidden(&box);
        std::mt19937 generator{std::uint32_t(QDateTime::currentMSecsSinceEpoch())};
        std::uniform_int_distribution<int> r(0, 10);
        const auto random = [&] { return r(generator); };
        const auto daily = SampleDailyRecords(random);
        const auto hourly = SampleHourlyRecords(random);
        const std::uint32_t presend =
            std::max<std::uint32_t>(master.PresendDelay(), Pauses.EEPROMPagePresend);
        setClockToOnes(master, FSlaveAddress, FRealTimeReg);
        const auto writeRing = [&](const QString& title, const TLogRingRegisters& regs,
                                   const std::vector<TLogRecord>& records) {
            box.SetStatusMessage(title);
            const QDateTime start = QDateTime::currentDateTime();
            const int pages = int(records.size()) / regs.Ring.RecsPerPage;
            for (int k = 0; k < pages; ++k) {
                PresetEEPROMPages(regs.Ring.StartReg + regs.Ring.RegsPerPage * k,
                                  regs.Ring.RegsPerPage, SampleLogPage(records, k), presend);
                ShowTransferProgress(box, {regs.Ring.RegsPerPage, k + 1, pages}, start);
            }
        };
        writeRing(QStringLiteral("Generating Daily Data"), DailyRingRegisters(), daily);
        writeRing(QStringLiteral("Generating Hourly Data"), HourlyRingRegisters(), hourly);
        box.SetStatusMessage2(QStringLiteral("Write log pointers"));
        // Hourly head and tail, daily head and tail: four registers from the hourly head.
        TRzIntegerListExt pointers;
        for (std::uint16_t w : {0, 1, 0, 1})
            AddWordBE(pointers, w);
        if (!master.PresetEEPROMRegisters_Blocking(FSlaveAddress, FHourlyHeadReg, 4,
                                                   CommandRegister, EEPROMGuardWord, pointers))
            throw EModbusWriteVariable(Format(
                QStringLiteral("<TMiddle_RVDESK> Failure to write the log pointers\rNode: %d, "
                               "Addr: %d"),
                FSlaveAddress, FHourlyHeadReg));
        SyncClockAndReset(&box);
    } catch (...) {
        MsgError(SampleDataFailedMessage);
        throw;
    }
    MsgInformation(SampleDataDoneMessage);
}

// --- Flow total and output tests ---

namespace {
int outputRegister(const TDataStore& store, int varId)
{
    const auto address = store.AddressOf(varId);
    if (!address)
        throw Exception(Format(QStringLiteral("The register of VarID %d is not in the register "
                                              "variable table."),
                               varId));
    return *address;
}
} // namespace

void TMiddleTier::ResetFlowTotal()
{
    TRACE_METHOD("TMiddleTier.ResetFlowTotal");
    Master().WriteWordValue(FSlaveAddress, CommandRegister, kCmdResetFlowTotal, 1, true);
    DelayWithMessages(500);
}

void TMiddleTier::SetAnalogOutSource(bool Enabled)
{
    Master().WriteWordValue(FSlaveAddress, outputRegister(FDataStore, rvAnalogOut1Source.VarID),
                            Enabled ? 1 : 0, 1, true);
}

void TMiddleTier::SetPulseOutSource(bool Enabled)
{
    Master().WriteWordValue(FSlaveAddress, outputRegister(FDataStore, rvPulseOut1Source.VarID),
                            Enabled ? 1 : 0, 1, true);
}

void TMiddleTier::SetAnalogOutCurrent(float Value)
{
    Master().WriteFloatValue(FSlaveAddress, outputRegister(FDataStore, rvAO1OutputCurrent.VarID),
                             Value, 1, true);
}

float TMiddleTier::GetAnalogOutCurrent()
{
    return Master().ReadFloatValue(FSlaveAddress,
                                   outputRegister(FDataStore, rvAO1OutputCurrent.VarID), 1);
}

void TMiddleTier::SetPulseOutCount(int Count)
{
    Master().WriteFloatValue(FSlaveAddress, outputRegister(FDataStore, rvPO1Pulses.VarID),
                             float(Count), 1, true);
}

int TMiddleTier::GetPulseOutCount()
{
    const float value =
        Master().ReadFloatValue(FSlaveAddress, outputRegister(FDataStore, rvPO1Pulses.VarID), 1);
    const auto count = RoundCode(value);
    if (!count)
        throw ERangeError(
            Format(QStringLiteral("The pulse count %g is no whole number"), double(value)));
    return *count;
}
